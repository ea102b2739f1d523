/*
 * Finds the effect unit that a kind, module and model address, and reads the routing state of the
 * current guitar program. Module -1 stands for the program's selected module. Unit pointers and
 * chain flags are atomics read without the lock, while program fields are read under engineLock.
 */
#include "common/engine/CPKEffectManager.h"

#include "common/library/CPKFXData.h"
#include "platform/vst/AudioEffectX.h"

AudioEffectX* CPKEffectManager::getEffect (int kind, int module, int model) const noexcept
{
    const int count = CPKEffectTables::numModels (module);
    // Too high a model falls back to the last one, and anything below -1 becomes -1: with 5
    // models, 9 gives 4 and -7 gives -1.
    model = model < -1 ? -1 : std::min (model, count - 1);

    if (kind < 0 || kind > 12)
        return nullptr;
    switch (kind)
    {
        case 1: return singleUnits[unitHighPass];
        case 2: return singleUnits[unitPickup];
        case 3: return singleUnits[unitMetronome];
        case 4: return singleUnits[unitCanceller];
        case 5: return singleUnits[unitEcho];
        case 6: return singleUnits[unitLoudness];
        case 7: return mixers.units.size() > 0 ? mixers.units[0] : nullptr;
        case 8: return mixers.units.size() > 1 ? mixers.units[1] : nullptr;
        case 9: return singleUnits[unitEmphasis];
        case 10: return singleUnits[unitDeEmphasis];
        case 11: return singleUnits[unitProgramLevel];
        case 12: return singleUnits[unitCountIn];
        default: break;
    }

    // Without a model, the module's running unit is the answer, or the selected one while its
    // change flag is set.
    if (model == -1 && module != -1)
    {
        if (module < 0 || module >= numModules)
            return nullptr;
        const auto i = static_cast<size_t> (module);
        return modelChangeFlags[i].load() ? selectedUnits[i].load() : activeUnits[i].load();
    }
    // The selected module brings its own stored model, replacing the argument. That model has not
    // been clamped, so the range check before the final lookup must stay.
    if (module == -1)
    {
        CMBXScopedLock guard (engineLock);
        const auto* program = currentGuitarProgram;
        if (program == nullptr)
            return nullptr;
        module = program->currentState.selectedModule;
        if (module < 0 || module >= numModules)
            return nullptr;
        model = program->currentState.modules[static_cast<size_t> (module)].model;
    }
    if (module == 0)
        return singleUnits[unitTuner];
    if (module == 5)
        return singleUnits[unitNoiseReduction];
    const auto* list = modelListOf (module);
    if (list == nullptr || model < 0 || model >= static_cast<int> (list->units.size()))
        return nullptr;
    return list->units[static_cast<size_t> (model)];
}

bool CPKEffectManager::isEffectActive (int kind, int module) const noexcept
{
    if (kind == 0)
        return module >= 0 && module < numModules && inChain[static_cast<size_t> (module)].load();
    if (kind == 2)
        return pickupStage.load();
    if (kind == 4)
        return sieveStage.load();
    return true;
}

// Ignores the change flag, unlike getEffect, and does not resolve -1.
AudioEffectX* CPKEffectManager::getActiveUnit (int module) const noexcept
{
    if (module < 0 || module >= numModules)
        return nullptr;
    return activeUnits[static_cast<size_t> (module)].load();
}

// Other out-of-range values pass through, and -1 comes back when there is no program, so callers
// must still check the range.
int CPKEffectManager::resolveModule (int module) const
{
    if (module != -1)
        return module;
    return getSelectedModule();
}

int CPKEffectManager::getSelectedModule() const
{
    CMBXScopedLock guard (engineLock);
    const auto* program = currentGuitarProgram;
    return program != nullptr ? program->currentState.selectedModule : -1;
}

template <typename Field>
Field CPKEffectManager::readModuleRecord (int module, Field CPKModuleState::*field, Field fallback) const
{
    // Held across resolving and reading, so both see the same program. getSelectedModule takes the
    // lock again on this thread, so it must be re-entrant.
    CMBXScopedLock guard (engineLock);
    const auto* program = currentGuitarProgram;
    module = resolveModule (module);
    if (program == nullptr || module < 0 || module >= numModules)
        return fallback;
    return program->currentState.modules[static_cast<size_t> (module)].*field;
}

int CPKEffectManager::getCurrentModel (int module) const
{
    return readModuleRecord<int32_t> (module, &CPKModuleState::model, -1);
}

bool CPKEffectManager::isModuleBypassed (int module) const
{
    return readModuleRecord (module, &CPKModuleState::isBypassed, false);
}

bool CPKEffectManager::isModuleConnected (int module) const
{
    return readModuleRecord (module, &CPKModuleState::isConnected, false);
}
