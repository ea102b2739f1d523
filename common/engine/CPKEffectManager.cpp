#include "common/engine/CPKEffectManager.h"

namespace
{
// The models of the default program, which the engine starts with.
constexpr int defaultModels[CPKEffectTables::numModules] = { 0, 10, 7, 2, 6, 0, 5, 0, 2 };
} // namespace

CPKEffectManager::CPKEffectManager()
{
    for (int i = 0; i < CPKEffectTables::numModules; ++i)
        currentModels[i].store (defaultModels[i], std::memory_order_relaxed);
}

CPKEffectManager::~CPKEffectManager() = default;

void CPKEffectManager::getModuleName (juce::String& out, int module) const
{
    const auto* row = CPKEffectTables::module (resolveModule (module));
    out = row != nullptr ? juce::String (row->ModuleFullName) : juce::String();
}

void CPKEffectManager::getModelName (juce::String& out, int module, int model, bool useCatalogOrder) const
{
    const int slot = resolveModule (module);
    const int index = useCatalogOrder ? CPKEffectTables::modelAtCatalogPosition (slot, model) : model;
    const auto* row = CPKEffectTables::model (slot, index);
    out = row != nullptr ? row->columns[ModelAttribute::ModelFullName] : juce::String();
}

int32_t CPKEffectManager::getEffectVersion (int kind, int module, int model) const
{
    return CPKEffectTables::effectVersion (kind, kind == 0 ? resolveModule (module) : module, model);
}

int32_t CPKEffectManager::getNumProgramParameters (int kind, int module, int model) const
{
    return CPKEffectTables::numProgramParameters (kind, kind == 0 ? resolveModule (module) : module, model);
}

int CPKEffectManager::getNumControls (int model, int module) const
{
    const int slot = resolveModule (module);
    const int index = model == -1 ? getCurrentModel (slot) : model;
    return CPKEffectTables::numControls (slot, index);
}

void CPKEffectManager::setSelectedModule (int module) noexcept
{
    if (module >= 0 && module < CPKEffectTables::numModules)
        selectedModule.store (module, std::memory_order_relaxed);
}

int CPKEffectManager::getCurrentModel (int module) const noexcept
{
    if (module < 0 || module >= CPKEffectTables::numModules)
        return -1;
    return currentModels[module].load (std::memory_order_relaxed);
}

void CPKEffectManager::setCurrentModel (int module, int model) noexcept
{
    if (CPKEffectTables::isValidModel (module, model))
        currentModels[module].store (model, std::memory_order_relaxed);
}
