#include "common/engine/CPKEffectManager.h"

#include "common/app/CPKPreferences.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKXml.h"

#include <algorithm>
#include <cmath>

// The expression pedal, the two control pedals and the foot-switch assignment. Device events reach
// these operations on the message thread (setExpPedalPosition and toggleControlPedal post them).

namespace
{
constexpr int lastPosition = 127;

// The module a foot-switch function target acts on; -1 for the others.
int functionModuleOf (int target) noexcept
{
    switch (target)
    {
        case 11:
        case 13:
        case 14: return 6;
        case 12:
        case 15: return 7;
        default: return -1;
    }
}

bool isValidPedal (int pedal) noexcept
{
    return pedal == 0 || pedal == 1;
}
} // namespace

//==================================================================================================
// Quantisation

int CPKEffectManager::expPedalValueToPosition (double value, double min, double max) noexcept
{
    // Single precision, as the pedal's values have always been computed.
    const float lo = static_cast<float> (min);
    const float width = static_cast<float> (max) - lo;
    const float v = static_cast<float> (value);
    if (! std::isfinite (width) || width == 0.0f || ! std::isfinite (v) || ! std::isfinite (lo))
        return 0;
    const float n = (v - lo) / width;
    if (! std::isfinite (n))
        return 0;
    const float scaled = 128.0f * n;
    // Clamped before the conversion: a float far outside int range must not be converted.
    if (! (scaled > 0.0f))
        return 0;
    if (scaled >= static_cast<float> (lastPosition))
        return lastPosition;
    return static_cast<int> (scaled);
}

double CPKEffectManager::expPedalPositionToValue (int position, double min, double max) noexcept
{
    const int p = std::clamp (position, 0, lastPosition);
    const float lo = static_cast<float> (min);
    const float hi = static_cast<float> (max);
    return static_cast<double> (lo + (hi - lo) * (static_cast<float> (p) / static_cast<float> (lastPosition)));
}

//==================================================================================================
// Expression pedal

void CPKEffectManager::applyExpPedalPosition (int position)
{
    auto* program = currentGuitarProgram;
    if (program == nullptr)
        return;
    const auto exp = program->currentState.expPedal;
    if (exp.targetModule == -1 || exp.targetParam == -1)
        return;

    const int p = std::clamp (position, 0, lastPosition);
    const double current = getParameterValue (0, exp.targetParam, exp.targetModule);
    if (expPedalValueToPosition (current, exp.min, exp.max) == p)
        return;

    const double value = expPedalPositionToValue (p, exp.min, exp.max);
    if (! std::isfinite (value))
        return;
    setParameterValue (0, exp.targetParam, value, exp.targetModule, true);
    noticeOrDefer ([this] (CPKEffectListener& l) { l.expPedalMoved (this); });
}

int CPKEffectManager::getExpPedalTargetPosition() const
{
    CMBXScopedLock guard (engineLock);
    const auto* program = currentGuitarProgram;
    if (program == nullptr)
        return 0;
    const auto& exp = program->currentState.expPedal;
    if (exp.targetModule == -1 || exp.targetParam == -1)
        return 0;
    return expPedalValueToPosition (getParameterValue (0, exp.targetParam, exp.targetModule), exp.min, exp.max);
}

void CPKEffectManager::setExpPedalTarget (int module, int paramIndex, int model, bool force)
{
    auto* program = currentGuitarProgram;
    if (program == nullptr)
        return;
    auto& exp = program->currentState.expPedal;
    auto modified = [this] { noticeOrDefer ([this] (CPKEffectListener& l) { l.programModified (this); }); };

    if (! force && module == exp.targetModule && paramIndex == exp.targetParam)
    {
        // A range read from a file (or kept from another model of the module) is brought into the
        // parameter's own: beyond it the pedal would store values no knob can set.
        exp.min = withinTargetRange (exp.min, module, paramIndex, model);
        exp.max = withinTargetRange (exp.max, module, paramIndex, model);
        modified();
        return;
    }

    if (module == -1 && paramIndex == -1)
    {
        if (exp.min != 0.0)
        {
            exp.min = 0.0;
            modified();
        }
        if (exp.max != 100.0)
        {
            exp.max = 100.0;
            modified();
        }
        exp.targetModule = -1;
        exp.targetParam = -1;
        modified();
        return;
    }

    // A hidden pedal parameter (just past the knobs) goes back to its default when the pedal
    // leaves it, so the sound does not stay where the foot left it.
    if (exp.targetModule != -1 && exp.targetParam != -1)
    {
        const int previousModule = exp.targetModule;
        const int previousParam = exp.targetParam;
        if (previousParam == getNumProgramParameters (0, previousModule, -1)
            && isParameterPedalAssignable (0, previousParam, previousModule))
            setParameterValue (0, previousParam, getParameterDefault (0, previousParam, previousModule), previousModule,
                               true);
    }

    const double max = getParameterMax (0, paramIndex, module, model);
    if (max != exp.max)
    {
        exp.max = max;
        modified();
    }
    const double min = getParameterMin (0, paramIndex, module, model);
    if (min != exp.min)
    {
        exp.min = min;
        modified();
    }
    exp.targetModule = module;
    exp.targetParam = paramIndex;
    modified();
}

double CPKEffectManager::withinTargetRange (double value, int module, int paramIndex, int model) const
{
    if (module == -1 || paramIndex == -1)
        return value;
    const double lo = getParameterMin (0, paramIndex, module, model);
    const double hi = getParameterMax (0, paramIndex, module, model);
    if (! std::isfinite (lo) || ! std::isfinite (hi) || lo > hi)
        return value;
    return std::clamp (value, lo, hi);
}

void CPKEffectManager::setExpPedalMin (double value)
{
    auto* program = currentGuitarProgram;
    if (program == nullptr || ! std::isfinite (value))
        return;
    // A range from a file (the autoload's program) stays within the target's, as an applied one does.
    const auto& exp = program->currentState.expPedal;
    value = withinTargetRange (value, exp.targetModule, exp.targetParam, -1);
    if (value == program->currentState.expPedal.min)
        return;
    program->currentState.expPedal.min = value;
    noticeOrDefer ([this] (CPKEffectListener& l) { l.programModified (this); });
}

void CPKEffectManager::setExpPedalMax (double value)
{
    auto* program = currentGuitarProgram;
    if (program == nullptr || ! std::isfinite (value))
        return;
    const auto& exp = program->currentState.expPedal;
    value = withinTargetRange (value, exp.targetModule, exp.targetParam, -1);
    if (value == program->currentState.expPedal.max)
        return;
    program->currentState.expPedal.max = value;
    noticeOrDefer ([this] (CPKEffectListener& l) { l.programModified (this); });
}

//==================================================================================================
// Control pedals

void CPKEffectManager::applyControlPedalToggle (int pedal)
{
    const auto* program = currentGuitarProgram;
    if (program == nullptr || ! isValidPedal (pedal))
        return;
    setControlPedalState (pedal, program->currentState.controlPedals[static_cast<size_t> (pedal)].state == 1 ? 0 : 1);
}

void CPKEffectManager::setControlPedalState (int pedal, int state)
{
    auto* program = currentGuitarProgram;
    if (program == nullptr || ! isValidPedal (pedal))
        return;
    auto& assignment = program->currentState.controlPedals[static_cast<size_t> (pedal)];
    if (state == assignment.state)
        return;

    const int mode = getFootSwitchAssignment();
    if (mode == 0)
    {
        if (const auto* element = program->getXml())
            if (CPKXml::getString (*element, "Place") == "Online")
                return;

        CPKItemData* item = nullptr;
        {
            CMBXScopedLock guard (engineLock);
            item = pedal == 0 ? getPreviousGuitarProgram() : getNextGuitarProgram();
            if (item != nullptr)
                item->retain(); // kept alive while the lock is given back for the apply
        }
        if (item != nullptr)
        {
            applyGuitarProgram (item, true);
            item->release();
        }
        if (ready.load())
            noticeOrDefer ([this, pedal] (CPKEffectListener& l) { l.footSwitchProgramStepped (this, pedal); });
        return;
    }
    if (mode != 1)
        return;

    const int target = assignment.target;
    if (target >= 1 && target <= 10)
    {
        assignment.state = state;
        // Targets 1..10 are modules 0..8 with "Amp and Cabinet" (5) between Amp and Cabinet.
        static constexpr int modulesOf[11][2] = { { -1, -1 }, { 0, -1 }, { 1, -1 }, { 2, -1 }, { 3, -1 }, { 3, 4 },
                                                  { 4, -1 },  { 5, -1 }, { 6, -1 }, { 7, -1 }, { 8, -1 } };
        for (int module : modulesOf[target])
        {
            if (module < 0)
                continue;
            if (state == 1)
                setModuleActive (module, false);
            else
                setModuleBypassed (module, false);
        }
    }
    else if (target == 11 || target == 12)
    {
        const int module = functionModuleOf (target);
        auto& latch = controlPedalLatched[static_cast<size_t> (pedal)];
        if (! latch.load())
        {
            sendAuxValue (0, 0, 0, module);
            latch.store (true);
            assignment.state = 1;
            if (ready.load())
                noticeOrDefer ([this, pedal] (CPKEffectListener& l) { l.controlPedalLatched (this, pedal); });
        }
        else
        {
            sendAuxValue (0, 1, 0, module);
            latch.store (false);
            assignment.state = 0;
            if (ready.load())
                noticeOrDefer ([this, pedal] (CPKEffectListener& l) { l.controlPedalTapCompleted (this, pedal); });
        }
    }
    else if (target >= 13 && target <= 15)
    {
        assignment.state = state;
        const int module = functionModuleOf (target);
        const int p = target == 13 ? 6 : 4;
        double lo = 0.0;
        double hi = 10.0;
        if (getNumParameters (0, module, -1) > p)
        {
            lo = getParameterMin (0, p, module, -1);
            hi = getParameterMax (0, p, module, -1);
        }
        setParameterValue (0, p, state == 0 ? lo : hi, module, true);
        if (ready.load())
            noticeOrDefer ([this] (CPKEffectListener& l) { l.controlPedalTargetChanged (this); });
    }
}

void CPKEffectManager::setControlPedalTarget (int pedal, int target)
{
    auto* program = currentGuitarProgram;
    if (program == nullptr || ! isValidPedal (pedal) || target < 0 || target > 15)
        return;
    auto& state = program->currentState;
    if (getFootSwitchAssignment() != 1 || state.controlPedals[static_cast<size_t> (pedal)].target == target)
        return;

    releaseControlPedalLatch (pedal);
    state.setControlPedalTarget (pedal, target);
    const int other = 1 - pedal;
    // The two switches never share a target.
    if (state.controlPedals[static_cast<size_t> (other)].target == target)
        state.setControlPedalTarget (other, 0);
    if (ready.load())
        noticeOrDefer ([this] (CPKEffectListener& l) { l.controlPedalTargetChanged (this); });
}

void CPKEffectManager::setControlPedalFactor (int pedal, int factor)
{
    auto* program = currentGuitarProgram;
    if (program == nullptr || ! isValidPedal (pedal))
        return;
    auto& assignment = program->currentState.controlPedals[static_cast<size_t> (pedal)];
    const int module = functionModuleOf (assignment.target);
    if (module < 0)
        return;

    // "FACTOR" is the last knob of every tap-capable unit.
    const int model = program->currentState.modules[static_cast<size_t> (module)].model;
    const int visible = getNumProgramParameters (0, module, model);
    if (visible > 0)
        setParameterValue (0, visible - 1, static_cast<double> (factor), module, true);
    assignment.factor = factor;
    noticeOrDefer ([this] (CPKEffectListener& l) { l.programModified (this); });
}

bool CPKEffectManager::isControlPedalTargetModule (int pedal) const
{
    CMBXScopedLock guard (engineLock);
    const auto* program = currentGuitarProgram;
    if (program == nullptr || ! isValidPedal (pedal))
        return false;
    const int t = program->currentState.controlPedals[static_cast<size_t> (pedal)].target;
    return t >= 1 && t <= 10;
}

bool CPKEffectManager::isControlPedalTargetFunction (int pedal) const
{
    CMBXScopedLock guard (engineLock);
    const auto* program = currentGuitarProgram;
    if (program == nullptr || ! isValidPedal (pedal))
        return false;
    const int t = program->currentState.controlPedals[static_cast<size_t> (pedal)].target;
    return t >= 11 && t <= 15;
}

bool CPKEffectManager::isTapTargetAvailable (int target) const
{
    if (target != 11 && target != 12)
        return false;
    CMBXScopedLock guard (engineLock);
    const auto* program = currentGuitarProgram;
    if (program == nullptr)
        return false;
    const int module = functionModuleOf (target);
    const auto& record = program->currentState.modules[static_cast<size_t> (module)];
    if (! record.isConnected || record.isBypassed)
        return false;
    const int count = getNumParameters (0, module, -1);
    for (int i = 0; i < count; ++i)
        if (isParameterTapTarget (0, i, module))
            return true;
    return false;
}

bool CPKEffectManager::isFootSwitchTargetSelectable (int target) const
{
    if (getFootSwitchAssignment() != 1)
        return false;
    if (target < 11 || target > 15)
        return true;
    CMBXScopedLock guard (engineLock);
    const auto* program = currentGuitarProgram;
    if (target == 11 || target == 12)
    {
        const int module = functionModuleOf (target);
        const int count = getNumParameters (0, module, -1);
        for (int i = 0; i < count; ++i)
            if (isParameterTapTarget (0, i, module))
                return true;
        return false;
    }
    if (program == nullptr)
        return false;
    const auto& modules = program->currentState.modules;
    switch (target)
    {
        case 13: return modules[6].model == 3;
        case 14: return modules[6].model == 7;
        default: return modules[7].model == 9;
    }
}

void CPKEffectManager::setFootSwitchAssignment (int mode)
{
    auto* prefs = CPKPreferences::instance();
    if (prefs == nullptr || getFootSwitchAssignment() == mode)
        return;
    prefs->setIntValue ("Pedal", "Settings", "FootSW", mode);
    if (ready.load())
        noticeOrDefer ([this] (CPKEffectListener& l) { l.footSwitchAssignmentChanged (this); });
}

int CPKEffectManager::getFootSwitchAssignment() const
{
    const auto* prefs = CPKPreferences::instance();
    return prefs != nullptr ? prefs->getIntValue ("Pedal", "Settings", "FootSW", 1) : 1;
}
