#pragma once

#include "common/engine/CPKEffectManagerTables.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <atomic>

class CPKDataProvider;

// The effect engine. At this stage it answers what the rest of the program asks of its constant
// tables (module and model names, model counts, catalog order, combinations, unit versions and
// program-parameter counts); the effect chain, programs and processing stages grow around it.
class CPKEffectManager : public CMBXSingleton<CPKEffectManager>
{
public:
    CPKEffectManager();
    ~CPKEffectManager() override;

    // [any] Display name of a module slot ("Tuner" ... "Reverb"); module -1 is the selected slot.
    // An unknown slot gives the empty text.
    void getModuleName (juce::String& out, int module) const;
    // [any] Display name of a model of a slot; with useCatalogOrder, model is a catalog position.
    // Empty for an unknown slot or model.
    void getModelName (juce::String& out, int module, int model, bool useCatalogOrder) const;
    // [any] Vendor version of the unit of (kind, module, model); 0 for anything unknown.
    int32_t getEffectVersion (int kind, int module, int model) const;
    // [any] Number of parameters a program stores for that unit; 0 for anything unknown.
    int32_t getNumProgramParameters (int kind, int module, int model) const;
    // [any] Rows of the model's edit panel; module -1 is the selected slot, model -1 the slot's
    // current model.
    int getNumControls (int model, int module) const;

    // [message] The slot selected for editing (module -1 above) and the current model of each slot.
    int getSelectedModule() const noexcept { return selectedModule.load (std::memory_order_relaxed); }
    void setSelectedModule (int module) noexcept;
    int getCurrentModel (int module) const noexcept;
    void setCurrentModel (int module, int model) noexcept;

    // Set once by start-up to the library manager's interface; null until then.
    CPKDataProvider* dataProvider = nullptr;

private:
    int resolveModule (int module) const noexcept { return module == -1 ? getSelectedModule() : module; }

    std::atomic<int> selectedModule { 1 };
    std::atomic<int> currentModels[CPKEffectTables::numModules] {};
};
