/*
 * Turns catalog positions into models and back, looks up amp and cabinet combinations, and reads
 * the per-module table rows. The catalog functions share one search over the order table, and the
 * row accessors share one lookup that resolves module -1 first. Resolving -1 and building a
 * combination hint also consult the current guitar program, which takes engineLock.
 */
#include "common/engine/CPKEffectManager.h"

#include "common/library/CPKFXData.h"

#include <algorithm>

// Catalog order, amp/cabinet combinations and the module-row accessors: answers from the constant
// tables, so any thread may ask.

namespace
{
// Catalog positions of a module with an order table of its own; 0 for Tuner, Noise Reduction and
// modules outside the chain.
int catalogLength (int module) noexcept
{
    if (module <= 0 || module == 5 || module >= CPKEffectTables::numModules)
        return 0;
    int n = 0;
    // The length is not stored, so it is counted up to the first negative answer. The loop ends
    // only because the table answers negative past its last position.
    while (CPKEffectTables::modelAtCatalogPosition (module, n) >= 0)
        ++n;
    return n;
}

// The first match wins if a model is listed twice. Modules 0 and 5 have length 0 here, so they
// always give -1.
int findInCatalog (int module, int model) noexcept
{
    const int n = catalogLength (module);
    for (int p = 0; p < n; ++p)
        if (CPKEffectTables::modelAtCatalogPosition (module, p) == model)
            return p;
    return -1;
}
} // namespace

int CPKEffectManager::catalogToModelIndex (int module, int position) const noexcept
{
    if (module < 0 || module >= CPKEffectTables::numModules)
        return -1;
    // These two answer model 0 for whatever position is given. The reverse lookup still gives -1
    // for them, so the two directions are not inverses here.
    if (module == 0 || module == 5)
        return 0;
    // Callers pass positions inside the table; one outside answers -1 rather than reading past it.
    return CPKEffectTables::modelAtCatalogPosition (module, position);
}

int CPKEffectManager::modelToCatalogIndex (int module, int model) const noexcept
{
    return findInCatalog (module, model);
}

int CPKEffectManager::getPreviousModelInCatalog (int module, int model) const noexcept
{
    const int found = findInCatalog (module, model);
    if (found < 0)
        return -1;
    // Stops at the start instead of wrapping: with the order 4, 2, 7, the model before 7 is 2 and
    // the model before 4 is 4 itself.
    return CPKEffectTables::modelAtCatalogPosition (module, std::max (found - 1, 0));
}

int CPKEffectManager::getNextModelInCatalog (int module, int model) const noexcept
{
    const int found = findInCatalog (module, model);
    if (found < 0)
        return -1;
    // Stops at the end in the same way: in the order 4, 2, 7, model 7 is at position 2, min (3, 2)
    // is 2, and 7 comes back.
    return CPKEffectTables::modelAtCatalogPosition (module, std::min (found + 1, catalogLength (module) - 1));
}

// An unknown row leaves both outputs untouched, so callers should set them beforehand or check the
// row. Either value may be -1, meaning the program's own model.
void CPKEffectManager::getCombiModels (int row, int& amp, int& cabinet) const noexcept
{
    if (const auto* c = CPKEffectTables::combination (row))
    {
        amp = c->AmpModel;
        cabinet = c->CabinetModel;
    }
}

void CPKEffectManager::getCombiGridPosition (int row, int& column, int& page) const noexcept
{
    if (const auto* c = CPKEffectTables::combination (row))
    {
        column = c->CatalogColumn;
        page = c->CatalogPage;
    }
}

// The first row at that column and page wins. When none matches, the outputs keep what the caller
// put in them.
void CPKEffectManager::getCombiModelsAtGridPosition (int column, int page, int& amp, int& cabinet) const noexcept
{
    for (int row = 0; row < CPKEffectTables::numCombinations; ++row)
    {
        const auto* c = CPKEffectTables::combination (row);
        if (c->CatalogColumn == column && c->CatalogPage == page)
        {
            amp = c->AmpModel;
            cabinet = c->CabinetModel;
            return;
        }
    }
}

int CPKEffectManager::findCombi (int amp, int cabinet) const noexcept
{
    return CPKEffectTables::findCombination (amp, cabinet);
}

bool CPKEffectManager::isCombination (int amp, int cabinet) const noexcept
{
    return findCombi (amp, cabinet) >= 0;
}

juce::String CPKEffectManager::getCombiModuleImageKey (int row) const
{
    const auto* c = CPKEffectTables::combination (row);
    return c != nullptr ? juce::String (c->ModuleImageKey) : juce::String();
}

juce::String CPKEffectManager::getCombiLogoImageKey (int row) const
{
    const auto* c = CPKEffectTables::combination (row);
    return c != nullptr ? juce::String (c->CatalogLogoKey) : juce::String();
}

juce::String CPKEffectManager::getCombiHint (int row) const
{
    const auto* c = CPKEffectTables::combination (row);
    if (c == nullptr)
        return {};
    if (c->UseDisplayNameAsHint)
        return c->DisplayName;

    // A row without a hint of its own names the models it pairs; -1 stands for the program's own.
    int amp = c->AmpModel;
    int cabinet = c->CabinetModel;
    // Stays held until the return, so amp and cabinet are taken from the same program state.
    CMBXScopedLock guard (engineLock);
    if (const auto* program = currentGuitarProgram)
    {
        if (amp == -1)
            amp = program->currentState.modules[3].model;
        if (cabinet == -1)
            cabinet = program->currentState.modules[4].model;
    }
    // Without a program a -1 is still here and becomes 0, so the hint names the first model. The
    // clamp also keeps a stored model inside the table, because the rows are dereferenced below
    // without a null test; each of the two modules needs at least one model.
    amp = std::clamp (amp, 0, CPKEffectTables::numModels (3) - 1);
    cabinet = std::clamp (cabinet, 0, CPKEffectTables::numModels (4) - 1);
    const auto* ampRow = CPKEffectTables::model (3, amp);
    const auto* cabRow = CPKEffectTables::model (4, cabinet);
    return "Amp : " + ampRow->columns[ModelAttribute::ModelFullName] + "\n" + "Cabinet : "
         + cabRow->columns[ModelAttribute::ModelFullName];
}

//==================================================================================================
// Module rows

namespace
{
// May be null, for instance when -1 could not be resolved for lack of a program, so each accessor
// tests the row and has its own fallback.
const ModuleAttribute* rowOf (int module) noexcept
{
    return CPKEffectTables::module (module);
}
} // namespace

// Takes the module as given; -1 is not resolved to the selected module here.
int CPKEffectManager::getModelCount (int module) const noexcept
{
    return CPKEffectTables::numModels (module);
}

bool CPKEffectManager::hasDependenceModule (int module) const
{
    const auto* row = rowOf (resolveModule (module));
    // A DependenceModule of -1 marks a module that depends on no other.
    return row != nullptr && row->DependenceModule != -1;
}

bool CPKEffectManager::canModelChange (int module) const
{
    const auto* row = rowOf (resolveModule (module));
    return row != nullptr && row->CanModelChange;
}

bool CPKEffectManager::isStereoModule (int module) const
{
    const auto* row = rowOf (resolveModule (module));
    return row != nullptr && row->IsStereo != 0;
}

bool CPKEffectManager::isModuleSelectable (int module) const
{
    // The exception looks at the argument as given: -1 resolving to the Amp takes the table's value.
    if ((module == 3 || module == 4) && ! alwaysAmpEditPanelShown.load (std::memory_order_relaxed))
        return true;
    const auto* row = rowOf (resolveModule (module));
    return row != nullptr && row->IsSelectable;
}

bool CPKEffectManager::canBypassModule (int module) const
{
    const auto* row = rowOf (resolveModule (module));
    return row != nullptr && row->CanBypass;
}

bool CPKEffectManager::canDisconnectModule (int module) const
{
    const auto* row = rowOf (resolveModule (module));
    return row != nullptr && row->CanDisconnect;
}

bool CPKEffectManager::canOrderModule (int module) const
{
    // The same exception as for selecting: it needs 3 or 4 passed explicitly, and -1 goes by the
    // row even when module 3 or 4 is selected.
    if ((module == 3 || module == 4) && ! alwaysAmpEditPanelShown.load (std::memory_order_relaxed))
        return true;
    const auto* row = rowOf (resolveModule (module));
    return row != nullptr && row->CanOrder;
}

juce::String CPKEffectManager::getModuleImageName (int module) const
{
    const auto* row = rowOf (resolveModule (module));
    return row != nullptr ? juce::String (row->ModuleImageName) : juce::String();
}

juce::String CPKEffectManager::getModuleAbbrName (int module) const
{
    const auto* row = rowOf (resolveModule (module));
    return row != nullptr ? juce::String (row->ModuleAbbrName) : juce::String();
}

juce::String CPKEffectManager::getModuleNameNoSpace (int module) const
{
    const auto* row = rowOf (resolveModule (module));
    return row != nullptr ? juce::String (row->ModuleFullNameNoSpace) : juce::String();
}

std::pair<float, float> CPKEffectManager::getModuleDefaultPosition (int module) const
{
    const auto* row = rowOf (resolveModule (module));
    // The origin doubles as the answer for a missing row, so a caller cannot tell it from a module
    // placed at 0, 0.
    if (row == nullptr)
        return { 0.0f, 0.0f };
    return { static_cast<float> (row->DefaultPosX), static_cast<float> (row->DefaultPosY) };
}
