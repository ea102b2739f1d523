/*
 * Pins the constant effect tables by literal value: module names and model counts, the text
 * columns of single models, catalog order, control counts, amp and cabinet combinations, versions
 * and program parameter counts. The lookups are static and need no engine, so the tests share no
 * state and can run in any order. Beside the good rows they ask for indices outside the tables,
 * where the answer is a null pointer, an empty row, 0 or -1 depending on the lookup. A changed
 * table entry has to be changed here as well.
 */
#include "common/effecttables/CPKEffectManagerTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// The constant tables alone, as the library's converters and the catalog read them.
namespace
{
// A model that is not in the table gives an empty vector, so a test can compare any index without
// checking for null first. A row that exists keeps its empty columns as empty strings.
std::vector<std::string> columnsOf (int module, int model)
{
    std::vector<std::string> out;
    if (const auto* m = CPKEffectTables::model (module, model))
        for (const auto& c : m->columns)
            out.push_back (c.toStdString());
    return out;
}
} // namespace

TEST (CPKEffectTables, ModulesAndModelCounts)
{
    const char* names[] = { "Tuner", "Pedal FX 1", "Pedal FX 2", "Amp", "Cabinet", "Noise Reduction", "Modulation", "Delay", "Reverb" };
    const int counts[] = { 1, 18, 18, 19, 12, 1, 12, 11, 15 };
    int total = 0;
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_STREQ (CPKEffectTables::module (i)->ModuleFullName, names[i]);
        EXPECT_EQ (CPKEffectTables::numModels (i), counts[i]);
        // Module 2 has the same 18 pedals as module 1 and is left out so that they count once: 1 +
        // 18 + 19 + 12 + 1 + 12 + 11 + 15 = 89.
        if (i != 2)
            total += counts[i];
    }
    EXPECT_EQ (total, 89);
    // Module 3 is the Amp, the one the Cabinet depends on.
    EXPECT_EQ (CPKEffectTables::module (4)->DependenceModule, 3);
    EXPECT_FALSE (CPKEffectTables::module (3)->CanBypass);
    EXPECT_FALSE (CPKEffectTables::module (5)->CanModelChange);
    // Nine modules are numbered 0 to 8, so 9 is the first index past the end.
    EXPECT_EQ (CPKEffectTables::module (9), nullptr);
    EXPECT_EQ (CPKEffectTables::numModels (-1), 0);
}

TEST (CPKEffectTables, ModelRowsAndTheirKeys)
{
    using V = std::vector<std::string>;
    // The position in the row matters: the two names come first, then the keys, and an empty
    // string holds the place of a key the model lacks.
    EXPECT_EQ (columnsOf (3, 9), (V { "PRAIRIE Modern", "PRAIRIE Modern", "ModuleAmp_PRAIRIEModern", "PaneBack_Amp_PRAIRIEModern",
                                      "CatalogLogo_AmpPRAIRIEModern", "CatalogRack_AmpPRAIRIEModern", "CatalogItem_AmpPRAIRIEModern",
                                      "Catalog_Overview_Amp_PRAIRIEModern" }));
    EXPECT_EQ (columnsOf (4, 7), (V { "Aldor Sorrel", "Aldor Sorrel", "ModuleCab_AldorSorrel", "", "CatalogLogo_CabAldorSorrel", "",
                                      "CatalogItem_CabAldorSorrel", "Catalog_Overview_Cab_AldorSorrel" }));
    EXPECT_EQ (columnsOf (7, 7), (V { "2 Tap Delay", "2 Tap Dly", "ModuleDelay_2TapDelay", "PaneBack_Dly_2TapDelay", "",
                                      "CatalogRack_Delay2TapDelay", "", "Catalog_Overview_Delay_2TapDelay" }));
    EXPECT_EQ (columnsOf (1, 14)[2], "ModulePedal_OrgangeDist");
    EXPECT_EQ (columnsOf (2, 14)[7], "Catalog_Overview_Pedal_OrangeDist");
    EXPECT_EQ (columnsOf (1, 8)[7], "Catalog_Overview_Pedal_RingModulator");
    EXPECT_EQ (columnsOf (3, 6)[2], "ModuleAmp_ISLE80S");
    EXPECT_EQ (columnsOf (0, 0), (V { "Tuner", "Tuner", "ModuleTuner_LED", "PaneBack_Tnr_LED", "", "", "", "" }));
    EXPECT_EQ (columnsOf (5, 0), (V { "Noise Red", "Noise Red", "ModuleNR_PresenceNR", "PaneBack_Nrd_PresenceNR", "", "", "",
                                      "Catalog_Overview_NoiseReduction" }));
    // The 19 amps are numbered 0 to 18, so 19 is one past the last.
    EXPECT_TRUE (columnsOf (3, 19).empty());
}

TEST (CPKEffectTables, CatalogOrderControlsAndCombinations)
{
    // The catalog has its own order: position 0 of the pedals is model 10, and model 0 of the
    // delays comes last, at position 10 of 0 to 10.
    EXPECT_EQ (CPKEffectTables::modelAtCatalogPosition (1, 0), 10);
    EXPECT_EQ (CPKEffectTables::modelAtCatalogPosition (7, 10), 0);
    EXPECT_EQ (CPKEffectTables::modelAtCatalogPosition (8, 15), -1);
    // The rows give the model first, while numControls takes the module first. Model 19 of module
    // 3 has no controls, yet model 5 of module 5 answers 6 although that module has a single
    // model.
    const struct { int model, module, count; } controls[] = {
        { 0, 0, 0 }, { 18, 3, 11 }, { 19, 3, 0 }, { 5, 5, 6 }, { 17, 2, 8 }, { 17, 1, 8 }, { 0, 4, 4 }, { 14, 8, 9 }, { 0, 9, 0 },
    };
    for (const auto& c : controls)
        EXPECT_EQ (CPKEffectTables::numControls (c.module, c.model), c.count) << c.model << " " << c.module;

    EXPECT_EQ (CPKEffectTables::findCombination (0, 6), 2);
    EXPECT_STREQ (CPKEffectTables::combination (2)->DisplayName, "ALDOR Fennel Twin");
    EXPECT_EQ (CPKEffectTables::findCombination (0, 0), -1);
    // An insert that finds its pair already there returns false in second, so two combinations on
    // the same column and page fail the test.
    std::set<std::pair<int, int>> cells;
    std::set<int> amps;
    for (int i = 0; i < CPKEffectTables::numCombinations; ++i)
    {
        const auto* c = CPKEffectTables::combination (i);
        EXPECT_TRUE (cells.insert ({ c->CatalogColumn, c->CatalogPage }).second);
        amps.insert (c->AmpModel);
    }
    // The set drops repeats, so this counts distinct amps, and 19 is the number of models in
    // module 3.
    EXPECT_EQ (amps.size(), 19u);
}

TEST (CPKEffectTables, VersionsAndProgramParameterCounts)
{
    // Version 0 does not by itself mean that a unit is missing: the Tuner has version 0 and 2
    // parameters, kind 3 has version 0 and 5. Indices outside the tables, such as model 19 of
    // module 3, give 0 for both.
    const struct { int kind, module, model, version, count; } units[] = {
        { 0, 1, 0, 0x1000000, 2 },  { 0, 2, 15, 0x1000000, 5 }, { 0, 1, 2, 0x1000000, 1 },  { 0, 3, 18, 0x1000000, 7 },
        { 0, 4, 11, 0x1000000, 0 }, { 0, 5, 0, 0x1000000, 1 },  { 0, 6, 3, 0x1000000, 8 },  { 0, 6, 4, 0x1000000, 7 },
        { 0, 6, 9, 0x1000000, 7 },  { 0, 7, 0, 0x1000000, 6 },  { 0, 7, 2, 0x1000000, 5 },  { 0, 7, 7, 0x1000000, 7 },
        { 0, 7, 10, 0x1000000, 5 }, { 0, 8, 1, 0x1000000, 6 },  { 0, 8, 12, 0x1000000, 6 }, { 0, 8, 11, 0x1000000, 5 },
        { 0, 0, 0, 0, 2 },          { 0, 3, 19, 0, 0 },         { 0, 9, 0, 0, 0 },          { 3, -1, -1, 0, 5 },
        { 4, -1, -1, 459009, 9 },   { 7, -1, -1, 0x50000, 16 }, { 8, -1, -1, 0x50000, 28 }, { 11, -1, -1, 0x1000000, 1 },
        { 12, -1, -1, 0, 3 },       { 13, -1, -1, 0, 0 },
    };
    for (const auto& u : units)
    {
        SCOPED_TRACE (std::to_string (u.kind) + "/" + std::to_string (u.module) + "/" + std::to_string (u.model));
        EXPECT_EQ (CPKEffectTables::effectVersion (u.kind, u.module, u.model), u.version);
        EXPECT_EQ (CPKEffectTables::numProgramParameters (u.kind, u.module, u.model), u.count);
    }
}
