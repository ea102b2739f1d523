/*
 * Fills a program's effect state with defaults, derives the on/off state of the foot switches from
 * the module slots, and compares two programs for the edit check. The constructor runs the same
 * reset that callers can use later. A foot switch's state is a snapshot: it is computed when its
 * target is set and does not follow later bypass, model or parameter changes. Slots therefore have
 * to be filled before targets are set, and since the comparison includes that state, a stale one
 * makes otherwise equal programs differ.
 */
#include "common/library/CPKProgramState.h"

CPKProgramState::CPKProgramState()
{
    setDefaults();
}

void CPKProgramState::setDefaults()
{
    for (int i = 0; i < numModules; ++i)
    {
        auto& m = modules[static_cast<size_t> (i)];
        m.moduleIndex = i;
        m.model = defaultModels[static_cast<size_t> (i)];
        m.isConnected = true;
        m.isBypassed = false;
        m.params.fill (0.0);
    }

    for (int p = 0; p < numModules; ++p)
        order[static_cast<size_t> (p)] = p;

    selectedModule = 1;

    // Has to follow the loop above, which connects every slot. These four keep their default model
    // and stay un-bypassed.
    for (int slot : { 2, 6, 7, 8 })
        modules[static_cast<size_t> (slot)].isConnected = false;

    // The default target 5 with state 1 agrees with slots 3 and 4, just reset to not bypassed.
    expPedal = CPKExpPedalAssignment {};
    for (auto& pedal : controlPedals)
        pedal = CPKControlPedalAssignment {};
}

bool CPKProgramState::setControlPedalTarget (int pedal, int target)
{
    if (pedal < 0 || pedal > 1)
        return false;

    // Connection plays no part: after a reset, target 8 gives on although slot 6 is disconnected.
    auto notBypassed = [this] (int slot) { return ! modules[static_cast<size_t> (slot)].isBypassed; };
    auto modelWithSwitchOn = [this] (int slot, int model)
    {
        // Index 4 is "Param" 5; bypass is not looked at here.
        const auto& m = modules[static_cast<size_t> (slot)];
        return m.model == model && m.params[4] != 0.0;
    };

    bool state = false;
    switch (target)
    {
        case 1: state = notBypassed (0); break;
        case 2: state = notBypassed (1); break;
        case 3: state = notBypassed (2); break;
        case 4: state = notBypassed (3); break;
        case 5: state = notBypassed (3) && notBypassed (4); break;
        case 6: state = notBypassed (4); break;
        case 7: state = notBypassed (5); break;
        case 8: state = notBypassed (6); break;
        case 9: state = notBypassed (7); break;
        case 10: state = notBypassed (8); break;
        case 14: state = modelWithSwitchOn (6, 7); break; // rotary speed switch
        case 15: state = modelWithSwitchOn (7, 9); break; // hold-delay hold switch
        // Targets such as 0 or 11 to 13 are still stored below, with state 0.
        default: state = false; break;
    }

    auto& assignment = controlPedals[static_cast<size_t> (pedal)];
    assignment.target = target;
    assignment.state = state ? 1 : 0;
    return state;
}

bool CPKProgramState::operator== (const CPKProgramState& other) const noexcept
{
    if (order != other.order)
        return false;

    for (int slot = 1; slot < numModules; ++slot)
    {
        const auto& a = modules[static_cast<size_t> (slot)];
        const auto& b = other.modules[static_cast<size_t> (slot)];
        if (a.model != b.model || a.numParams != b.numParams)
            return false;
        // numParams is kept within 0..10 by every reader; the clamp guards records set by hand.
        const int n = a.numParams < 0 ? 0 : (a.numParams > CPKModuleState::maxParams ? CPKModuleState::maxParams : a.numParams);
        // The counts are equal by now, so one bound serves both sides: two counts of 12 compare 10
        // values.
        for (int k = 0; k < n; ++k)
            if (! (a.params[static_cast<size_t> (k)] == b.params[static_cast<size_t> (k)]))
                return false;
        if (a.isConnected != b.isConnected || a.isBypassed != b.isBypassed)
            return false;
    }

    if (! (programLevel == other.programLevel))
        return false;

    for (size_t p = 0; p < controlPedals.size(); ++p)
    {
        const auto& a = controlPedals[p];
        const auto& b = other.controlPedals[p];
        if (a.target != b.target || a.factor != b.factor || a.state != b.state)
            return false;
    }

    return expPedal.targetModule == other.expPedal.targetModule
        && expPedal.targetParam == other.expPedal.targetParam
        && expPedal.min == other.expPedal.min
        && expPedal.max == other.expPedal.max;
}
