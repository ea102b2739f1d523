/*
 * Answers questions about names, images, texts and control layouts from the static
 * CPKEffectTables. The model and control getters first resolve the module, then replace model -1
 * by that module's current model, and finally read one table row. When there is no row they give
 * an empty string, 0, false or a default point, so callers need no error path. Engine state enters
 * only through resolveModule and getCurrentModel; nothing here changes it.
 */
#include "common/engine/CPKEffectManager.h"

#include "marlow_juce/common/CMBXResource.h"

namespace
{
// An empty key gives empty text without a resource lookup, and so does a missing resource object.
juce::String localised (const juce::String& key)
{
    if (key.isEmpty())
        return {};
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String();
}
} // namespace

void CPKEffectManager::getModuleName (juce::String& out, int module) const
{
    const auto* row = CPKEffectTables::module (resolveModule (module));
    out = row != nullptr ? juce::String (row->ModuleFullName) : juce::String();
}

namespace
{
// The model row a column lookup reads: -1 resolved first, then a catalog position translated, then
// the model bounded by the module's last model.
const ModelAttribute* lookupModelRow (int module, int model, bool byCatalogPosition)
{
    // The Tuner and the noise reduction have no catalog: any position is their one model.
    if (byCatalogPosition)
        model = (module == 0 || module == 5) ? 0 : CPKEffectTables::modelAtCatalogPosition (module, model);
    // A module without models has to leave here, since count - 1 would turn the bound below into
    // -1.
    const int count = CPKEffectTables::numModels (module);
    if (count <= 0)
        return nullptr;
    // Only the upper side is bounded: with 12 models, 20 becomes 11, while a negative model goes
    // on to the table lookup as it is.
    model = std::min (model, count - 1);
    return CPKEffectTables::model (module, model);
}
} // namespace

// Each use defines one getter, and the getters differ only in the column they read, which must be
// an enumerator of ModelAttribute. The module is resolved before the model because getCurrentModel
// needs the resolved number.
#define PK_MODEL_COLUMN_LOOKUP(name, column)                                                                    \
    void CPKEffectManager::name (juce::String& out, int module, int model, bool byCatalogPosition) const        \
    {                                                                                                           \
        const int m = resolveModule (module);                                                                   \
        const int k = model == -1 ? getCurrentModel (m) : model;                                                \
        const auto* row = lookupModelRow (m, k, byCatalogPosition);                                             \
        out = row != nullptr ? row->columns[ModelAttribute::column] : juce::String();                           \
    }

PK_MODEL_COLUMN_LOOKUP (getModelName, ModelFullName)
PK_MODEL_COLUMN_LOOKUP (getModelShortName, ModelAbbrName)
PK_MODEL_COLUMN_LOOKUP (getModelModuleImageKey, ModuleImageKey)
PK_MODEL_COLUMN_LOOKUP (getModelPaneImageKey, PaneImageKey)
PK_MODEL_COLUMN_LOOKUP (getModelCatalogLogoKey, CatalogLogoKey)
PK_MODEL_COLUMN_LOOKUP (getModelCatalogRackKey, CatalogRackKey)
PK_MODEL_COLUMN_LOOKUP (getModelCatalogItemKey, CatalogItemKey)
#undef PK_MODEL_COLUMN_LOOKUP

void CPKEffectManager::getModelCatalogOverviewText (juce::String& out, int module, int model,
                                                    bool byCatalogPosition) const
{
    const int m = resolveModule (module);
    const int k = model == -1 ? getCurrentModel (m) : model;
    const auto* row = lookupModelRow (m, k, byCatalogPosition);
    // Unlike the columns read by the macro above, this one holds a key and not the text itself, so
    // it takes the extra step through localised.
    out = row != nullptr ? localised (row->columns[ModelAttribute::LocalizedKey]) : juce::String();
}

// The model comes before the module here, the reverse of the other getters. Both are plain ints,
// so a swapped call still compiles.
int CPKEffectManager::getNumControls (int model, int module) const
{
    const int m = resolveModule (module);
    const int k = model == -1 ? getCurrentModel (m) : model;
    return CPKEffectTables::numControls (m, k);
}

// ---- Control layouts --------------------------------------------------------------------------

namespace
{
// Only modules 1 to 8 have control layouts. Model and row are not checked here but left to the
// table lookup.
const ControlAttribute* lookupControlRow (int module, int model, int row)
{
    if (module < 1 || module > 8)
        return nullptr;
    return CPKEffectTables::controlRow (module, model, row);
}
} // namespace

// Declares the locals m and k in the function that uses it, which must have parameters called
// module and model. The last line already ends in a semicolon, so uses are written without one.
#define PK_RESOLVE_MODULE_AND_MODEL                                                                             \
    const int m = resolveModule (module);                                                                       \
    const int k = model == -1 ? getCurrentModel (m) : model;

// The row counts through the whole layout, parameter rows included, whereas the index of the
// bypass getters further down starts at the first bypass row.
int CPKEffectManager::getControlRole (int row, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = lookupControlRow (m, k, row);
    return r != nullptr ? r->ControlRole : 0;
}

int CPKEffectManager::getControlType (int row, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = lookupControlRow (m, k, row);
    return r != nullptr ? r->ControlType : 0;
}

void CPKEffectManager::getControlImageKeys (juce::StringArray& out, int row, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = lookupControlRow (m, k, row);
    // The array is emptied first because the caller may reuse it. It ends with exactly two entries
    // even without a row, so positions 0 and 1 can be read in either case.
    out.clear();
    out.add (r != nullptr ? r->ControlImageName1 : juce::String());
    out.add (r != nullptr ? r->ControlImageName2 : juce::String());
}

// False can mean a control without state or a row that does not exist.
bool CPKEffectManager::getControlHasState (int row, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = lookupControlRow (m, k, row);
    return r != nullptr && r->HasState;
}

void CPKEffectManager::getControlPosition (CPKControlPoint& out, int row, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = lookupControlRow (m, k, row);
    out = r != nullptr ? CPKControlPoint { (float) r->ControlPosX, (float) r->ControlPosY } : CPKControlPoint {};
}

void CPKEffectManager::getControlTooltipOffset (CPKControlPoint& out, int row, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = lookupControlRow (m, k, row);
    out = r != nullptr ? CPKControlPoint { (float) r->TooltipOffsetX, (float) r->TooltipOffsetY } : CPKControlPoint {};
}

void CPKEffectManager::getControlHint (juce::String& out, int row, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = lookupControlRow (m, k, row);
    // The row stores a text key, so the hint follows the current string resources.
    out = r != nullptr ? localised (r->LocalizedKey) : juce::String();
}

// Modules outside 1 to 8 count 0 controls, the same range lookupControlRow accepts, so a loop up
// to this count asks for no row there.
int CPKEffectManager::getNumParameterControls (int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    return m >= 1 && m <= 8 ? CPKEffectTables::countControlRole (m, k, ControlAttribute::Param) : 0;
}

// This count is the exclusive upper bound for the index taken by the bypass getters below.
int CPKEffectManager::getNumBypassControls (int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    return m >= 1 && m <= 8 ? CPKEffectTables::countControlRole (m, k, ControlAttribute::Bypass) : 0;
}

namespace
{
// The row of a section: bypass rows follow the parameter rows, model up and down follow those.
const ControlAttribute* sectionRow (int m, int k, int offsetInSection, int section)
{
    if (m < 1 || m > 8)
        return nullptr;
    // The two counts turn a section into an absolute row. With 5 parameter rows and 1 bypass row,
    // bypass 0 is row 5, model up is row 6 and model down is row 7. The tables must keep this
    // order, or the getters below read the wrong control.
    const int p = CPKEffectTables::countControlRole (m, k, ControlAttribute::Param);
    const int b = CPKEffectTables::countControlRole (m, k, ControlAttribute::Bypass);
    if (section == ControlAttribute::Bypass)
    {
        // Without this check an index past the last bypass row would run on into the model up row.
        if (offsetInSection < 0 || offsetInSection >= b)
            return nullptr;
        return lookupControlRow (m, k, p + offsetInSection);
    }
    // The offset plays no part here, as each of these sections is a single row. Any section other
    // than Bypass and ModelDown is taken as model up.
    return lookupControlRow (m, k, p + b + (section == ControlAttribute::ModelDown ? 1 : 0));
}
} // namespace

// An index outside the bypass section gives an empty key.
void CPKEffectManager::getBypassControlImageKey (juce::String& out, int index, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = sectionRow (m, k, index, ControlAttribute::Bypass);
    out = r != nullptr ? r->ControlImageName1 : juce::String();
}

void CPKEffectManager::getBypassControlPosition (CPKControlPoint& out, int index, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = sectionRow (m, k, index, ControlAttribute::Bypass);
    out = r != nullptr ? CPKControlPoint { (float) r->ControlPosX, (float) r->ControlPosY } : CPKControlPoint {};
}

bool CPKEffectManager::getBypassControlHasState (int index, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = sectionRow (m, k, index, ControlAttribute::Bypass);
    return r != nullptr && r->HasState;
}

// The 0 is only a filler for the unused offset, here and in the three getters after it.
void CPKEffectManager::getModelUpImageKey (juce::String& out, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = sectionRow (m, k, 0, ControlAttribute::ModelUp);
    out = r != nullptr ? r->ControlImageName1 : juce::String();
}

void CPKEffectManager::getModelUpPosition (CPKControlPoint& out, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = sectionRow (m, k, 0, ControlAttribute::ModelUp);
    out = r != nullptr ? CPKControlPoint { (float) r->ControlPosX, (float) r->ControlPosY } : CPKControlPoint {};
}

void CPKEffectManager::getModelDownImageKey (juce::String& out, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = sectionRow (m, k, 0, ControlAttribute::ModelDown);
    out = r != nullptr ? r->ControlImageName1 : juce::String();
}

// Reads the row directly after model up, so it depends on both section counts being right for this
// model.
void CPKEffectManager::getModelDownPosition (CPKControlPoint& out, int module, int model) const
{
    PK_RESOLVE_MODULE_AND_MODEL
    const auto* r = sectionRow (m, k, 0, ControlAttribute::ModelDown);
    out = r != nullptr ? CPKControlPoint { (float) r->ControlPosX, (float) r->ControlPosY } : CPKControlPoint {};
}
#undef PK_RESOLVE_MODULE_AND_MODEL
