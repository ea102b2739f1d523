/*
 * Builds effect units from a category and a type number and fills the manager's lists with them.
 * createEffect makes the single units and the mixers itself and passes the model families on to
 * createModel; both hand back a bare AEffect handle, from which unitOf recovers the unit.
 * createEffectInstances stores handle and unit side by side, and a unit's position in its list is
 * its model number. exchangeModelUnit later replaces one such pair under the engine lock and keeps
 * the active and selected pointers in step.
 */
#include "common/engine/CPKEffectManager.h"

#include "effects/amp/AmpModelFactory.h"
#include "effects/amp/CNQFXAmpVst.h"
#include "effects/framework/CNQFXVst.h"
#include "effects/utility/CMixer2chVst.h"
#include "effects/utility/CMixer5chVst.h"
#include "effects/utility/CNQFXHpfVst.h"
#include "effects/utility/CNQFXLoudnessVst.h"
#include "effects/utility/CNQFXMetronomeVst.h"
#include "effects/utility/CNQFXNoiseReductionVst.h"
#include "effects/utility/CNQFXPickupVst.h"
#include "effects/utility/CNQFXProgramLevelVst.h"
#include "effects/utility/CNQFXShelvingHighEqDeEmphasisVst.h"
#include "effects/utility/CNQFXShelvingHighEqEmphasisMonoVst.h"
#include "effects/utility/CNQFXTarnVst.h"
#include "effects/utility/CountingStart.h"

#if PLEKTRA_HAVE_PEDAL_MODELS
  #include "effects/pedal/PedalModelFactory.h"
#endif
#if PLEKTRA_HAVE_CABINET_MODELS
  #include "effects/cabinet/CabinetModelFactory.h"
#endif
#if PLEKTRA_HAVE_MODULATION_MODELS
  #include "effects/modulation/ModulationModelFactory.h"
#endif
#if PLEKTRA_HAVE_DELAY_MODELS
  #include "effects/delay/CNQFXEchoVst.h"
  #include "effects/delay/DelayModelFactory.h"
#endif
#if PLEKTRA_HAVE_REVERB_MODELS
  #include "effects/reverb/ReverbModelFactory.h"
#endif
#if PLEKTRA_HAVE_CANCELLER
  #include "DizezuZovevavo/src/CDizezuZovevavo.h"
#endif

namespace
{
// Ownership leaves the unique_ptr here. From then on the unit is reachable only through the
// returned handle, so whoever receives that handle has to see that the unit is freed.
template <typename Unit>
AEffect* handleOf (std::unique_ptr<Unit> unit)
{
    if (unit == nullptr)
        return nullptr;
    return unit.release()->getAeffect();
}

template <typename Unit>
AEffect* makeUnit (audioMasterCallback audioMaster)
{
    return handleOf (std::make_unique<Unit> (audioMaster));
}

// The model families; a family that is not part of this build gives null, and the engine runs the
// module without a unit (as if bypassed).
AEffect* createModel (audioMasterCallback audioMaster, int category, int type)
{
    switch (category)
    {
        // Both pedal categories share one set of 18 types, 0 to 17. Each call still builds a new
        // unit, so the same pedal can run in both places with its own state.
        case 3:
        case 4:
            if (type < 0 || type > 17)
                return nullptr;
#if PLEKTRA_HAVE_PEDAL_MODELS
            return handleOf (createPedalModel (type, audioMaster));
#else
            return nullptr;
#endif
        case 5:
            // The caller asks for 19 amps, types 0 to 18, whatever kNumAmpModels is. A type at or
            // above that constant gives null and leaves an empty place in the list.
            if (type < 0 || type >= kNumAmpModels)
                return nullptr;
            return handleOf (createAmpModel (type, audioMaster));
        case 6:
            if (type < 0 || type > 11)
                return nullptr;
#if PLEKTRA_HAVE_CABINET_MODELS
            return handleOf (createCabinetModel (type, audioMaster));
#else
            return nullptr;
#endif
        case 8:
            if (type < 0 || type > 11)
                return nullptr;
#if PLEKTRA_HAVE_MODULATION_MODELS
            return handleOf (createModulationModel (type, audioMaster));
#else
            return nullptr;
#endif
        case 9:
            if (type < 0 || type > 10)
                return nullptr;
#if PLEKTRA_HAVE_DELAY_MODELS
            return handleOf (createDelayModel (type, audioMaster));
#else
            return nullptr;
#endif
        case 10:
            if (type < 0 || type > 14)
                return nullptr;
#if PLEKTRA_HAVE_REVERB_MODELS
            return handleOf (createReverbModel (type, audioMaster));
#else
            return nullptr;
#endif
        default:
            return nullptr;
    }
}
} // namespace

// The type matters only for the mixers of category 15 and for the model families reached through
// the default branch. The other categories ignore it, which is why their caller passes -1. An
// unknown category ends as null in createModel.
AEffect* createEffect (audioMasterCallback audioMaster, int category, int type)
{
    switch (category)
    {
        case 0: return makeUnit<CNQFXHpfVst> (audioMaster);
        case 1: return makeUnit<CNQFXPickupVst> (audioMaster);
        case 2: return makeUnit<CNQFXTarnVst> (audioMaster);
        case 7: return makeUnit<CNQFXNoiseReductionVst> (audioMaster);
        case 11: return makeUnit<CNQFXMetronomeVst> (audioMaster);
        case 12:
#if PLEKTRA_HAVE_CANCELLER
            return makeUnit<CDizezuZovevavo> (audioMaster);
#else
            return nullptr;
#endif
        case 13:
#if PLEKTRA_HAVE_DELAY_MODELS
            return makeUnit<CNQFXEchoVst> (audioMaster);
#else
            return nullptr;
#endif
        case 14: return makeUnit<CNQFXLoudnessVst> (audioMaster);
        case 15:
            if (type == 0)
                return makeUnit<CMixer2chVst> (audioMaster);
            if (type == 1)
                return makeUnit<CMixer5chVst> (audioMaster);
            return nullptr;
        case 16: return makeUnit<CNQFXShelvingHighEqEmphasisMonoVst> (audioMaster);
        case 17: return makeUnit<CNQFXShelvingHighEqDeEmphasisVst> (audioMaster);
        case 18: return makeUnit<CNQFXProgramLevelVst> (audioMaster);
        case 19: return makeUnit<CountingStart> (audioMaster);
        default: return createModel (audioMaster, category, type);
    }
}

namespace
{
// The handle keeps its unit as an untyped pointer to the AudioEffect base, so the cast goes back
// to that base first and only then down to AudioEffectX.
AudioEffectX* unitOf (AEffect* handle) noexcept
{
    return handle != nullptr ? static_cast<AudioEffectX*> (static_cast<AudioEffect*> (handle->object)) : nullptr;
}
} // namespace

// Appends to the lists, so they must be empty on entry; otherwise the new units would land behind
// the old ones and positions would no longer match model numbers.
void CPKEffectManager::createEffectInstances()
{
    // Each unit goes into its list as soon as it exists, so a later throwing constructor leaves
    // nothing unowned: the destructor frees what the lists hold.
    auto add = [] (UnitList& list, AEffect* handle)
    {
        list.handles.push_back (handle);
        list.units.push_back (unitOf (handle));
    };

    // Null handles are stored as well. Skipping one would shift every later model down by one
    // place: without an entry for model 4, model 5 would sit at position 4.
    auto& pedal1 = modelLists[static_cast<size_t> (listIndexOf (1))];
    auto& pedal2 = modelLists[static_cast<size_t> (listIndexOf (2))];
    for (int k = 0; k < 18; ++k)
    {
        add (pedal1, createEffect (&hostCallback, 3, k));
        add (pedal2, createEffect (&hostCallback, 4, k));
    }
    // Each row gives the module whose list is filled, the category to create and the number of
    // types. { 6, 8, 12 } puts types 0 to 11 of category 8 into the list of module 6.
    const struct
    {
        int module;
        int category;
        int count;
    } families[] = { { 3, 5, 19 }, { 4, 6, 12 }, { 6, 8, 12 }, { 7, 9, 11 }, { 8, 10, 15 } };
    for (const auto& f : families)
        for (int k = 0; k < f.count; ++k)
            add (modelLists[static_cast<size_t> (listIndexOf (f.module))], createEffect (&hostCallback, f.category, k));

    for (int k = 0; k < 2; ++k)
        add (mixers, createEffect (&hostCallback, 15, k));

    // The order here fixes the index in singleHandles and singleUnits: category 19 lands at 0,
    // category 2 at 1. Constants such as unitTuner index the same arrays, so a reordering has to
    // change them too.
    const int singleCategories[numSingleUnits] = { 19, 2, 7, 0, 1, 11, 12, 13, 14, 16, 17, 18 };
    for (int i = 0; i < numSingleUnits; ++i)
    {
        singleHandles[static_cast<size_t> (i)] = createEffect (&hostCallback, singleCategories[i], -1);
        singleUnits[static_cast<size_t> (i)] = unitOf (singleHandles[static_cast<size_t> (i)]);
    }
}

// Takes ownership of the given unit and returns the one it replaces, which may be null. The caller
// owns the returned unit, so its destruction happens after the lock is released. If no slot
// matches, the given unit itself comes back unchanged.
std::unique_ptr<AudioEffectX> CPKEffectManager::exchangeModelUnit (int module, int model,
                                                                   std::unique_ptr<AudioEffectX> unit)
{
    CMBXScopedLock guard (engineLock);
    AudioEffectX** slot = nullptr;
    AEffect** handleSlot = nullptr;
    // These two modules have one single unit each instead of a model list, so the model argument
    // does not choose their slot.
    if (module == 0 || module == 5)
    {
        const auto which = static_cast<size_t> (module == 0 ? unitTuner : unitNoiseReduction);
        slot = &singleUnits[which];
        handleSlot = &singleHandles[which];
    }
    else if (auto* list = modelListOf (module); list != nullptr && model >= 0
                                                 && model < static_cast<int> (list->units.size()))
    {
        slot = &list->units[static_cast<size_t> (model)];
        handleSlot = &list->handles[static_cast<size_t> (model)];
    }
    if (slot == nullptr)
        return unit;
    AudioEffectX* old = *slot;
    AudioEffectX* fresh = unit.release();
    *slot = fresh;
    *handleSlot = fresh != nullptr ? fresh->getAeffect() : nullptr;
    if (*handleSlot != nullptr)
        (*handleSlot)->user = this;
    // The module's chain follows when the slot was its current one (a missing unit of this build
    // counts as current when the program names that model).
    const auto i = static_cast<size_t> (module);
    // An empty slot cannot be judged by its pointer, because null would equal the null active unit
    // of any other missing model. If models 4 and 7 are both missing and the program names 7,
    // filling slot 4 must leave the chain alone.
    const bool current = old != nullptr ? activeUnits[i].load() == old : getCurrentModel (module) == model;
    if (current)
        activeUnits[i].store (fresh);
    // The selected unit is compared separately because it can run ahead of the active one:
    // setModelChange stores the new selection and only raises a flag for the takeover.
    if (old != nullptr ? selectedUnits[i].load() == old : current)
        selectedUnits[i].store (fresh);
    return std::unique_ptr<AudioEffectX> (old);
}
