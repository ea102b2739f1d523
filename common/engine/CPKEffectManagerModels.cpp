/*
 * Changes a module's model, the selected module and the on or off state of the sieve, and tells
 * the listeners. selectModel carries most of the work: it updates the program record, gives the
 * new unit its values, moves pedal assignments, and then resets the unit and publishes it through
 * setModelChange for the takeover. Program data is touched under engineLock, while the sieve flags
 * are loaded and stored without it. The two pedal stashes carry an assignment from one model
 * selection to a later one.
 */
#include "common/engine/CPKEffectManager.h"

#include "common/library/CPKFXData.h"
#include "platform/vst/AudioEffectX.h"

#include <cmath>


// The unit is stored before the flag is raised, so whoever sees the flag finds the new unit, which
// may be null. The module is used directly as an index and must already be resolved. selectModel
// calls this with engineLock held, so the lock has to allow re-entry by the same thread.
void CPKEffectManager::setModelChange (int module, AudioEffectX* unit)
{
    CMBXScopedLock guard (engineLock);
    selectedUnits[static_cast<size_t> (module)].store (unit);
    modelChangeFlags[static_cast<size_t> (module)].store (true);
}

void CPKEffectManager::selectModel (int model, int module, bool queueUpdate, bool checkEdited, bool byCatalogPosition,
                                    bool notify, bool adjustPedals)
{
    // The whole selection runs under the engine lock, so the takeover sees either the old model
    // with its unit or the new model with its unit and starting values.
    CMBXScopedLock guard (engineLock);
    auto* program = currentGuitarProgram;
    const int m = resolveModule (module);
    if (program == nullptr || m < 0 || m >= numModules)
        return;
    const int count = CPKEffectTables::numModels (m);
    // The bound applies before the catalog translation, so it limits catalog positions as well:
    // with 12 models, 20 becomes 11 in both cases.
    model = juce::jlimit (0, count - 1, model);
    if (byCatalogPosition)
        model = (m == 0 || m == 5) ? 0 : CPKEffectTables::modelAtCatalogPosition (m, model);
    // A translation that yields no model ends here, before anything has been changed.
    if (model < 0)
        return;

    auto& rec = program->currentState.modules[static_cast<size_t> (m)];
    const int oldModel = rec.model;
    // Choosing the current model again is no reset: its parameter values stay and no listener is
    // called.
    if (model == oldModel)
        return;
    rec.model = model;

    // At this moment the record names the new model, but its parameter values are not yet set and
    // the active unit is still the old one.
    if (notify)
        notifyIfReady ([this, m, model] (CPKEffectListener& l) { l.modelChanged (this, m, model); });

    AudioEffectX* unit = getEffect (0, m, model);
    int n = CPKEffectTables::countControlRole (m, model, ControlAttribute::Param);
    // The record holds a fixed number of parameters, so a longer table is cut to what fits.
    n = std::min (n, static_cast<int> (CPKModuleState::maxParams));
    rec.numParams = n;

    if (unit != nullptr)
    {
        // Units take their values from this thread even while they run: the effect framework
        // hands each change to the block routine whole at the start of a block.
        std::array<float, CPKModuleState::maxParams> values {};
        for (int i = 0; i < n; ++i)
        {
            // An amp that finds no active amp before it starts with its knobs at 0.
            float v = 0.0f;
            if (m == 3)
            {
                // The amp knobs keep their positions across amp models.
                if (AudioEffectX* old = activeUnits[3].load())
                    old->vendorSpecific (1, i, &v, -1.0f);
            }
            else
            {
                // Request 2 with field 7 reads the default value, as getParameterDefault does. It
                // goes into the record here and into the unit below.
                unit->vendorSpecific (2, i, &v, 7.0f);
                rec.params[static_cast<size_t> (i)] = static_cast<double> (v);
            }
            values[static_cast<size_t> (i)] = v;
        }
        {
            // Values parked for this unit while it ran are older than these.
            AudioEffectX* expected = unit;
            // Clears the parked values only if they belong to this unit; those of another unit
            // stay. A failed exchange overwrites its first argument, hence the separate copy of
            // the pointer.
            pendingValues[static_cast<size_t> (m)].unit.compare_exchange_strong (expected, nullptr);
            for (int i = 0; i < n; ++i)
            {
                float v = values[static_cast<size_t> (i)];
                unit->vendorSpecific (0, i, &v, v);
            }
        }
    }
    else if (m != 3)
    {
        for (int i = 0; i < n; ++i)
            rec.params[static_cast<size_t> (i)] = 0.0;
    }

    if (adjustPedals)
    {
        auto& exp = program->currentState.expPedal;
        bool handled = false;
        // The stash filled further down, when module 1 or 2 takes model 3, is used up by the next
        // selection that adjusts pedals, whichever module that is in.
        if (expPedalStash.valid)
        {
            expPedalStash.valid = false;
            handled = true;
            if (expPedalStash.targetModule == 1 || expPedalStash.targetModule == 2)
                setExpPedalTarget (-1, -1, -1, false);
            else
            {
                setExpPedalTarget (expPedalStash.targetModule, expPedalStash.targetParam, -1, false);
                // The range is put back after the target, because setting a target also gives the
                // pedal a new range.
                if (exp.min != expPedalStash.min)
                {
                    exp.min = expPedalStash.min;
                    notifyListeners ([this] (CPKEffectListener& l) { l.programModified (this); });
                }
                if (exp.max != expPedalStash.max)
                {
                    exp.max = expPedalStash.max;
                    notifyListeners ([this] (CPKEffectListener& l) { l.programModified (this); });
                }
            }
        }
        else if ((m == 1 || m == 2) && model == 3)
        {
            // Must be saved before the next call overwrites the target and its range.
            expPedalStash = { exp.targetModule, exp.targetParam, exp.min, exp.max, true };
            // The new model's range: the chain still runs the old model until its next block, and
            // asking that one gave the pedal a range of 0 to 10 out of the wah's 0 to 90.
            setExpPedalTarget (m, 2, model, false);
            handled = true;
        }
        // Amp changes are left out: the knobs keep their positions there, so a pedal on one of
        // them stays assigned.
        if (! handled && m != 3)
        {
            const int t = exp.targetModule;
            const int p = exp.targetParam;
            bool moved = false;
            // In these modules a pedal on the parameter just past the program parameters follows
            // to the same place in the new model. If the old unit counts 4 and the pedal is on 4,
            // a new unit that counts 6 moves it to 6.
            if ((m == 7 || m == 8) && t == m)
            {
                VstInt32 oldVisible = 0;
                if (auto* oldUnit = getEffect (0, m, oldModel))
                    oldUnit->vendorSpecific (5, 0, &oldVisible, -1.0f);
                if (p == oldVisible)
                {
                    VstInt32 visible = 0;
                    if (unit != nullptr)
                        unit->vendorSpecific (5, 0, &visible, -1.0f);
                    setExpPedalTarget (m, visible, model, true);
                    moved = true;
                }
            }
            // A target in the changed module is dropped, since the same index may be another
            // parameter in the new model. Modules 1 and 2 also drop each other's target.
            if (! moved)
            {
                if (t == m)
                    setExpPedalTarget (-1, -1, -1, false);
                else if ((t == 1 && m == 2) || (t == 2 && m == 1))
                    setExpPedalTarget (-1, -1, -1, false);
            }
        }
        if (! controlPedalStash.valid)
        {
            // Model 9 of module 7 borrows the first control pedal for target 15. The next
            // selection that adjusts pedals gives the old target back.
            if (m == 7 && model == 9)
            {
                controlPedalStash = { program->currentState.controlPedals[0].target, true };
                setControlPedalTarget (0, 15);
            }
        }
        else
        {
            controlPedalStash.valid = false;
            setControlPedalTarget (0, controlPedalStash.target);
        }
    }

    // The reset comes before the publication, so the takeover is not told of the unit until its
    // old state has been dealt with.
    resetUnitSafely (m, unit);
    setModelChange (m, unit);

    for (int pedal = 0; pedal < 2; ++pedal)
        setControlPedalFactor (pedal, program->currentState.controlPedals[static_cast<size_t> (pedal)].factor);
    if (queueUpdate)
        queueChainUpdate (3);
    if (checkEdited)
        updateGuitarProgramEdited();
}

void CPKEffectManager::refreshAllModules()
{
    // The model numbers are copied under the lock and reported after its release, so a slow
    // listener does not hold up the engine.
    std::array<int, numModules> models {};
    {
        CMBXScopedLock guard (engineLock);
        if (! ready.load() || currentGuitarProgram == nullptr)
            return;
        for (int m = 0; m < numModules; ++m)
            models[static_cast<size_t> (m)] = currentGuitarProgram->currentState.modules[static_cast<size_t> (m)].model;
    }
    for (int m = 0; m < numModules; ++m)
    {
        const int model = models[static_cast<size_t> (m)];
        notifyListeners ([this, m, model] (CPKEffectListener& l) { l.modelChanged (this, m, model); });
    }
}

void CPKEffectManager::setSelectedModule (int module, bool checkEdited)
{
    // Kept outside the locked block because the listeners are told the old module as well, after
    // the lock is gone.
    int previous = 0;
    {
        CMBXScopedLock guard (engineLock);
        auto* program = currentGuitarProgram;
        if (program == nullptr)
            return;
        previous = program->currentState.selectedModule;
        if (module == previous)
            return;
        program->currentState.selectedModule = module;
    }
    if (checkEdited)
        updateGuitarProgramEdited();
    notifyIfReady ([this, module, previous] (CPKEffectListener& l) { l.selectedModuleChanged (this, module, previous); });
}

// Without force a repeated call does nothing. With force the flags are stored and the listeners
// told again even if the state is unchanged.
void CPKEffectManager::bypassSieve (bool force)
{
    if (! force && sieveBypassed.load())
        return;
    sieveBypassed.store (true);
    sieveStage.store (false);
    notifyIfReady ([this] (CPKEffectListener& l) { l.sieveBypassed (this); });
}

// Mirror of bypassSieve: the two flags are kept opposite to each other, so both must change
// together.
void CPKEffectManager::enableSieve (bool force)
{
    if (! force && ! sieveBypassed.load())
        return;
    sieveBypassed.store (false);
    sieveStage.store (true);
    notifyIfReady ([this] (CPKEffectListener& l) { l.sieveEnabled (this); });
}
