#include "common/effecttables/CPKEffectManagerTables.h"

#include <vector>

namespace
{
constexpr int32_t versionModel = 0x1000000;   // every model and most utility units
constexpr int32_t versionMixer = 0x50000;
constexpr int32_t versionCanceller = 459009;  // 0x70101

// Module rows, in module order.
constexpr ModuleAttribute moduleTable[CPKEffectTables::numModules] = {
    { "Tuner", "Tuner", "Tnr", "Tuner", 0, 0, true, true, true, true, true, -1, 0 },
    { "Pedal FX 1", "PedalFX1", "Pdl1", "Pedal", 0, 0, true, true, true, true, true, -1, 0 },
    { "Pedal FX 2", "PedalFX2", "Pdl2", "Pedal", 0, 0, true, true, true, true, true, -1, 0 },
    { "Amp", "Amp", "Amp", "Amp", 0, 0, true, false, false, false, true, -1, 0 },
    { "Cabinet", "Cabinet", "Cab", "Cab", 0, 0, true, false, false, false, true, 3, 0 },
    { "Noise Reduction", "NoiseReduction", "Nrd", "NR", 0, 0, true, true, true, true, false, -1, 0 },
    { "Modulation", "Modulation", "Mod", "Mod", 0, 0, true, true, true, true, true, -1, 1 },
    { "Delay", "Delay", "Dly", "Delay", 0, 0, true, true, true, true, true, -1, 1 },
    { "Reverb", "Reverb", "Rvb", "Reverb", 0, 0, true, true, true, true, true, -1, 1 },
};

// One model row as written in the table: display name, short name and stem where they depart from
// the rule (null otherwise), and the stem of the catalog description where that differs again.
struct ModelRow
{
    const char* name;
    const char* abbr;
    const char* stem;
    const char* overviewStem;
};

// Model arrays by kind; Pedal FX 1 and 2 share one.
enum class Family
{
    tuner,
    pedal,
    amp,
    cabinet,
    noiseReduction,
    modulation,
    delay,
    reverb
};

const std::vector<ModelRow>& rowsOf (Family f)
{
    static const std::vector<ModelRow> tuner { { "Tuner", nullptr, "LED", nullptr } };
    static const std::vector<ModelRow> pedal {
        { "Comp", nullptr, nullptr, nullptr },
        { "Acoustic", nullptr, nullptr, nullptr },
        { "Volume", nullptr, nullptr, nullptr },
        { "Aldor Wah", nullptr, nullptr, nullptr },
        { "Auto Wah", nullptr, nullptr, nullptr },
        { "U-Vibe", nullptr, nullptr, nullptr },
        { "Sable Phase", "Sbl Phase", nullptr, nullptr },
        { "Octave", nullptr, nullptr, nullptr },
        { "Ring Modulator", "Ring Mod", "RingMod", "RingModulator" },
        { "Treble Boost", "Tre.Boost", nullptr, nullptr },
        { "Tube OD", nullptr, nullptr, nullptr },
        { "Super OD", nullptr, nullptr, nullptr },
        { "Atelier", nullptr, nullptr, nullptr },
        { "Fat Dist", nullptr, nullptr, nullptr },
        { "Orange Dist", "Org Dist", "OrgangeDist", "OrangeDist" },
        { "Metal Dist", nullptr, nullptr, nullptr },
        { "Fuzz", nullptr, nullptr, nullptr },
        { "OctaFuzz", nullptr, nullptr, nullptr },
    };
    static const std::vector<ModelRow> amp {
        { "Aldor Fennel", nullptr, "Fennel", nullptr },
        { "Aldor FennelTB", nullptr, "FennelTB", nullptr },
        { "Aldor Juniper", nullptr, "Juniper", nullptr },
        { "Aldor JuniperTB", nullptr, "JuniperTB", nullptr },
        { "ISLE Blues", nullptr, nullptr, nullptr },
        { "ISLE 68P", nullptr, nullptr, nullptr },
        { "ISLE '80S", nullptr, nullptr, nullptr },
        { "ISLE '90S", nullptr, nullptr, nullptr },
        { "ISLE Modern", nullptr, nullptr, nullptr },
        { "PRAIRIE Modern", nullptr, nullptr, nullptr },
        { "PRAIRIE HiGain", nullptr, nullptr, nullptr },
        { "Atelier OD", "ATR OD", nullptr, nullptr },
        { "Atelier CL", "ATR CL", nullptr, nullptr },
        { "Ebon 2x12", nullptr, nullptr, nullptr },
        { "Burlap 1x12", nullptr, nullptr, nullptr },
        { "Burlap 4x10", nullptr, nullptr, nullptr },
        { "ISLE Modern2", nullptr, nullptr, nullptr },
        { "Atelier Metal", "ATR Metal", nullptr, nullptr },
        { "Modded OD", nullptr, nullptr, nullptr },
    };
    static const std::vector<ModelRow> cabinet {
        { "Burlap 1x8", nullptr, nullptr, nullptr },
        { "Burlap 1x12", nullptr, nullptr, nullptr },
        { "Burlap 4x10", nullptr, nullptr, nullptr },
        { "Ebon 2x10", nullptr, nullptr, nullptr },
        { "Ebon 2x12", nullptr, nullptr, nullptr },
        { "Aldor Fennel", nullptr, nullptr, nullptr },
        { "Aldor Juniper", nullptr, nullptr, nullptr },
        { "Aldor Sorrel", nullptr, nullptr, nullptr },
        { "Aldor Tamarind", nullptr, nullptr, nullptr },
        { "ISLE H30 4x12", nullptr, nullptr, nullptr },
        { "ISLE T75 4x12", nullptr, nullptr, nullptr },
        { "PRAIRIE V30 4x12", nullptr, nullptr, nullptr },
    };
    static const std::vector<ModelRow> noiseReduction { { "Noise Red", nullptr, "PresenceNR", nullptr } };
    static const std::vector<ModelRow> modulation {
        { "Classic Chorus", "CL Chorus", nullptr, nullptr },
        { "Multi Tap Chorus", "MT Chorus", nullptr, nullptr },
        { "Stereo Chorus", "ST Chorus", nullptr, nullptr },
        { "Classic Flanger", "CL Flanger", nullptr, nullptr },
        { "Bi Chorus", nullptr, nullptr, nullptr },
        { "Duo Phase", nullptr, nullptr, nullptr },
        { "Textrem", nullptr, nullptr, nullptr },
        { "Rotary", nullptr, nullptr, nullptr },
        { "Pitch Shifter", "P.Shifter", nullptr, nullptr },
        { "Mod Delay", nullptr, nullptr, nullptr },
        { "Filtron", nullptr, nullptr, nullptr },
        { "Talk Mod", nullptr, nullptr, nullptr },
    };
    static const std::vector<ModelRow> delay {
        { "Echo Plus", nullptr, nullptr, nullptr },
        { "Multi Head", nullptr, nullptr, nullptr },
        { "Analog Delay", "Analog Dly", nullptr, nullptr },
        { "Mod Delay", "Mod Dly", nullptr, nullptr },
        { "Sweep Delay", "Sweep Dly", nullptr, nullptr },
        { "Stereo Delay", "Stereo Dly", nullptr, nullptr },
        { "Cross Delay", "Cross Dly", nullptr, nullptr },
        { "2 Tap Delay", "2 Tap Dly", nullptr, nullptr },
        { "Rhythm Delay", "Rhythm Dly", nullptr, nullptr },
        { "Hold Delay", "Hold Dly", nullptr, nullptr },
        { "Reverse Delay", "Reverse Dly", nullptr, nullptr },
    };
    static const std::vector<ModelRow> reverb {
        { "Slap", nullptr, nullptr, nullptr },       { "Gate", nullptr, nullptr, nullptr },
        { "Spring", nullptr, nullptr, nullptr },     { "Bounce", nullptr, nullptr, nullptr },
        { "Plate", nullptr, nullptr, nullptr },      { "Garage", nullptr, nullptr, nullptr },
        { "Chamber", nullptr, nullptr, nullptr },    { "Canyon", nullptr, nullptr, nullptr },
        { "Room", nullptr, nullptr, nullptr },       { "Studio", nullptr, nullptr, nullptr },
        { "Hall", nullptr, nullptr, nullptr },       { "Arena", nullptr, nullptr, nullptr },
        { "HD-Room", nullptr, nullptr, nullptr },    { "HD-Chamber", nullptr, nullptr, nullptr },
        { "HD-Hall", nullptr, nullptr, nullptr },
    };

    switch (f)
    {
        case Family::tuner: return tuner;
        case Family::pedal: return pedal;
        case Family::amp: return amp;
        case Family::cabinet: return cabinet;
        case Family::noiseReduction: return noiseReduction;
        case Family::modulation: return modulation;
        case Family::delay: return delay;
        case Family::reverb: return reverb;
    }
    return tuner;
}

Family familyOf (int moduleIndex) noexcept
{
    static constexpr Family families[CPKEffectTables::numModules] = {
        Family::tuner, Family::pedal, Family::pedal, Family::amp, Family::cabinet,
        Family::noiseReduction, Family::modulation, Family::delay, Family::reverb
    };
    return families[moduleIndex];
}

bool isModule (int moduleIndex) noexcept
{
    return moduleIndex >= 0 && moduleIndex < CPKEffectTables::numModules;
}

// The display name with blanks, hyphens, slashes, apostrophes and dots removed.
juce::String stemOf (const ModelRow& row)
{
    if (row.stem != nullptr)
        return row.stem;
    return juce::String (row.name).removeCharacters (" -/'.");
}

ModelAttribute buildModel (Family family, const ModelRow& row)
{
    ModelAttribute m;
    auto& c = m.columns;
    const juce::String stem = stemOf (row);
    c[ModelAttribute::ModelFullName] = row.name;
    c[ModelAttribute::ModelAbbrName] = row.abbr != nullptr ? row.abbr : row.name;

    const char* kind = "";
    const char* pane = "";
    switch (family)
    {
        case Family::tuner: kind = "Tuner"; pane = "Tnr"; break;
        case Family::pedal: kind = "Pedal"; pane = "Pdl"; break;
        case Family::amp: kind = "Amp"; pane = "Amp"; break;
        case Family::cabinet: kind = "Cab"; break;
        case Family::noiseReduction: kind = "NR"; pane = "Nrd"; break;
        case Family::modulation: kind = "Mod"; pane = "Mod"; break;
        case Family::delay: kind = "Delay"; pane = "Dly"; break;
        case Family::reverb: kind = "Reverb"; pane = "Rvb"; break;
    }

    c[ModelAttribute::ModuleImageKey] = "Module" + juce::String (kind) + "_" + stem;
    if (family != Family::cabinet)
        c[ModelAttribute::PaneImageKey] = "PaneBack_" + juce::String (pane) + "_" + stem;

    if (family == Family::tuner)
        return m;
    if (family == Family::noiseReduction)
    {
        c[ModelAttribute::LocalizedKey] = "Catalog_Overview_NoiseReduction";
        return m;
    }

    const bool hasLogoAndItem = (family == Family::amp || family == Family::cabinet);
    const bool hasRack = (family != Family::cabinet);
    if (hasLogoAndItem)
    {
        c[ModelAttribute::CatalogLogoKey] = "CatalogLogo_" + juce::String (kind) + stem;
        c[ModelAttribute::CatalogItemKey] = "CatalogItem_" + juce::String (kind) + stem;
    }
    if (hasRack)
        c[ModelAttribute::CatalogRackKey] = "CatalogRack_" + juce::String (kind) + stem;

    const juce::String overview = row.overviewStem != nullptr ? juce::String (row.overviewStem) : stem;
    c[ModelAttribute::LocalizedKey] = "Catalog_Overview_" + juce::String (kind) + "_" + overview;
    return m;
}

const std::vector<ModelAttribute>& modelsOf (Family family)
{
    auto build = [] (Family f)
    {
        std::vector<ModelAttribute> out;
        for (const auto& row : rowsOf (f))
            out.push_back (buildModel (f, row));
        return out;
    };
    static const std::vector<ModelAttribute> tables[] = {
        build (Family::tuner),         build (Family::pedal),      build (Family::amp),
        build (Family::cabinet),       build (Family::noiseReduction), build (Family::modulation),
        build (Family::delay),         build (Family::reverb),
    };
    return tables[static_cast<int> (family)];
}

// Catalog position -> model index.
const std::vector<int>& catalogOrderOf (Family family)
{
    static const std::vector<int> none { 0 };
    static const std::vector<int> pedal { 10, 11, 14, 15, 13, 16, 17, 9, 12, 2, 3, 4, 0, 1, 7, 6, 5, 8 };
    static const std::vector<int> amp { 0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 12, 11, 9, 10, 16, 17, 18 };
    static const std::vector<int> cabinet { 5, 6, 8, 7, 9, 10, 3, 4, 0, 1, 2, 11 };
    static const std::vector<int> modulation { 0, 1, 2, 4, 3, 5, 10, 8, 6, 7, 9, 11 };
    static const std::vector<int> delay { 5, 6, 7, 8, 9, 10, 3, 4, 2, 1, 0 };
    static const std::vector<int> reverb { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 };
    switch (family)
    {
        case Family::pedal: return pedal;
        case Family::amp: return amp;
        case Family::cabinet: return cabinet;
        case Family::modulation: return modulation;
        case Family::delay: return delay;
        case Family::reverb: return reverb;
        case Family::tuner:
        case Family::noiseReduction: return none;
    }
    return none;
}

// Edit-panel rows per model.
const std::vector<int>& controlCountsOf (Family family)
{
    static const std::vector<int> none {};
    static const std::vector<int> pedal { 7, 9, 5, 8, 9, 7, 10, 8, 9, 8, 8, 8, 8, 8, 8, 10, 8, 8 };
    static const std::vector<int> amp (19, 11);
    static const std::vector<int> cabinet (12, 4);
    static const std::vector<int> modulation { 9, 9, 9, 11, 11, 9, 8, 10, 8, 11, 11, 11 };
    static const std::vector<int> delay { 9, 9, 9, 8, 8, 8, 8, 9, 9, 8, 8 };
    static const std::vector<int> reverb { 10, 11, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9, 9, 9 };
    switch (family)
    {
        case Family::pedal: return pedal;
        case Family::amp: return amp;
        case Family::cabinet: return cabinet;
        case Family::modulation: return modulation;
        case Family::delay: return delay;
        case Family::reverb: return reverb;
        case Family::tuner:
        case Family::noiseReduction: return none;
    }
    return none;
}

// Program parameters (getCount 0) of each model's unit: what a guitar program stores per module.
const std::vector<int32_t>& programParameterCountsOf (Family family)
{
    static const std::vector<int32_t> tuner { 2 };   // Tuner-module unit: calibration and mute
    static const std::vector<int32_t> pedal { 2, 4, 1, 4, 4, 3, 5, 3, 4, 3, 3, 3, 3, 3, 3, 5, 3, 3 };
    static const std::vector<int32_t> amp (19, 7);
    static const std::vector<int32_t> cabinet (12, 0); // a cabinet's parameters are all voicing
    static const std::vector<int32_t> noiseReduction { 1 };
    static const std::vector<int32_t> modulation { 5, 5, 5, 8, 7, 6, 5, 6, 5, 7, 6, 6 };
    static const std::vector<int32_t> delay { 6, 6, 5, 6, 6, 6, 6, 7, 7, 6, 5 };
    static const std::vector<int32_t> reverb { 5, 6, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6 };
    switch (family)
    {
        case Family::tuner: return tuner;
        case Family::pedal: return pedal;
        case Family::amp: return amp;
        case Family::cabinet: return cabinet;
        case Family::noiseReduction: return noiseReduction;
        case Family::modulation: return modulation;
        case Family::delay: return delay;
        case Family::reverb: return reverb;
    }
    return tuner;
}

constexpr CombiAttribute combinationTable[CPKEffectTables::numCombinations] = {
    { 0, 5, 0, 0, "ModuleCombi_Fennel", "CatalogLogo_CombiFennel", "ALDOR Fennel", true },
    { 1, 5, 1, 0, "ModuleCombi_FennelTB", "CatalogLogo_CombiFennelTB", "ALDOR FennelTB", true },
    { 0, 6, 2, 0, "ModuleCombi_FennelTwin", "CatalogLogo_CombiFennelTwin", "ALDOR Fennel Twin", true },
    { 2, 6, 3, 0, "ModuleCombi_Juniper", "CatalogLogo_CombiJuniper", "ALDOR Juniper", true },
    { 3, 6, 4, 0, "ModuleCombi_JuniperTB", "CatalogLogo_CombiJuniperTB", "ALDOR JuniperTB", true },
    { 4, 9, 0, 1, "ModuleCombi_ISLEBlues", "CatalogLogo_CombiISLEBlues", "ISLE Blues", true },
    { 5, 9, 1, 1, "ModuleCombi_ISLE68P", "CatalogLogo_CombiISLE68P", "ISLE 68P", true },
    { 6, 10, 2, 1, "ModuleCombi_ISLE80S", "CatalogLogo_CombiISLE80S", "ISLE '80s", true },
    { 7, 10, 3, 1, "ModuleCombi_ISLE90S", "CatalogLogo_CombiISLE90S", "ISLE '90s", true },
    { 8, 10, 4, 1, "ModuleCombi_ISLEModern", "CatalogLogo_CombiISLEModern", "ISLE Modern", true },
    { 13, 4, 0, 2, "ModuleCombi_Ebon2x12", "CatalogLogo_CombiEbon2x12", "Ebon 2x12", true },
    { 14, 1, 1, 2, "ModuleCombi_Burlap1x12", "CatalogLogo_CombiBurlap1x12", "Burlap 1x12", true },
    { 15, 2, 2, 2, "ModuleCombi_Burlap4x10", "CatalogLogo_CombiBurlap4x10", "Burlap 4x10", true },
    { 12, 9, 3, 2, "ModuleCombi_AtelierCL", "CatalogLogo_CombiAtelierCL", "Atelier CL", true },
    { 11, 9, 4, 2, "ModuleCombi_AtelierOD", "CatalogLogo_CombiAtelierOD", "Atelier OD", true },
    { 9, 11, 0, 3, "ModuleCombi_PRAIRIEModern", "CatalogLogo_CombiPRAIRIEModern", "PRAIRIE Modern", true },
    { 10, 11, 1, 3, "ModuleCombi_PRAIRIEHiGain", "CatalogLogo_CombiPRAIRIEHiGain", "PRAIRIE HiGain", true },
    { 16, 10, 2, 3, "ModuleCombi_ISLEModern2", "CatalogLogo_CombiISLEModern2", "ISLE Modern2", true },
    { 17, 9, 3, 3, "ModuleCombi_AtelierMetal", "CatalogLogo_CombiAtelierMetal", "Atelier Metal", true },
    { 18, 6, 4, 3, "ModuleCombi_ModdedOD", "CatalogLogo_CombiModdedOD", "Modded OD", true },
};
} // namespace

const ModuleAttribute* CPKEffectTables::module (int moduleIndex) noexcept
{
    return isModule (moduleIndex) ? &moduleTable[moduleIndex] : nullptr;
}

int CPKEffectTables::numModels (int moduleIndex) noexcept
{
    return isModule (moduleIndex) ? static_cast<int> (rowsOf (familyOf (moduleIndex)).size()) : 0;
}

const ModelAttribute* CPKEffectTables::model (int moduleIndex, int modelIndex)
{
    if (! isValidModel (moduleIndex, modelIndex))
        return nullptr;
    return &modelsOf (familyOf (moduleIndex))[static_cast<size_t> (modelIndex)];
}

int CPKEffectTables::modelAtCatalogPosition (int moduleIndex, int position) noexcept
{
    if (! isModule (moduleIndex))
        return -1;
    const auto& order = catalogOrderOf (familyOf (moduleIndex));
    return position >= 0 && position < static_cast<int> (order.size()) ? order[static_cast<size_t> (position)] : -1;
}

int CPKEffectTables::numControls (int moduleIndex, int modelIndex) noexcept
{
    if (! isModule (moduleIndex) || moduleIndex == 0)
        return 0;
    if (moduleIndex == 5)
        return 6; // one model, whatever index is asked
    const auto& counts = controlCountsOf (familyOf (moduleIndex));
    return modelIndex >= 0 && modelIndex < static_cast<int> (counts.size()) ? counts[static_cast<size_t> (modelIndex)] : 0;
}

int32_t CPKEffectTables::effectVersion (int kind, int moduleIndex, int modelIndex) noexcept
{
    switch (kind)
    {
        case kindModule:
            if (moduleIndex == 0)
                return 0; // the Tuner-module unit keeps the effect base's default version
            return isValidModel (moduleIndex, modelIndex) ? versionModel : 0;
        case kindHighPass:
        case kindPickup:
        case kindEcho:
        case kindLoudness:
        case kindEmphasis:
        case kindDeEmphasis:
        case kindProgramLevel: return versionModel;
        case kindGuitarCanceller: return versionCanceller;
        case kindMixer2:
        case kindMixer5: return versionMixer;
        case kindMetronome:
        case kindCountIn:
        default: return 0;
    }
}

int32_t CPKEffectTables::numProgramParameters (int kind, int moduleIndex, int modelIndex) noexcept
{
    switch (kind)
    {
        case kindModule:
        {
            if (! isValidModel (moduleIndex, modelIndex))
                return 0;
            const auto& counts = programParameterCountsOf (familyOf (moduleIndex));
            return counts[static_cast<size_t> (modelIndex)];
        }
        case kindHighPass: return 0;
        case kindPickup: return 2;
        case kindMetronome: return 5;
        case kindGuitarCanceller: return 9;
        case kindEcho: return 1;
        case kindLoudness: return 1;
        case kindMixer2: return 16;
        case kindMixer5: return 28;
        case kindEmphasis:
        case kindDeEmphasis: return 0;
        case kindProgramLevel: return 1;
        case kindCountIn: return 3;
        default: return 0;
    }
}

const CombiAttribute* CPKEffectTables::combination (int index) noexcept
{
    return index >= 0 && index < numCombinations ? &combinationTable[index] : nullptr;
}

int CPKEffectTables::findCombination (int ampModel, int cabinetModel) noexcept
{
    for (int i = 0; i < numCombinations; ++i)
        if (combinationTable[i].AmpModel == ampModel && combinationTable[i].CabinetModel == cabinetModel)
            return i;
    return -1;
}
