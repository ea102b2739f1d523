/*
 * Pins the engine's fixed tables: the catalog order of each module's models, the amp and cabinet
 * combinations, and the properties of modules 0 to 8. Single lookups are compared with known
 * numbers, while loops check that forward and reverse lookups undo each other. Most checks only
 * read, but the last test also changes a display setting and the program's selected module,
 * because some answers depend on them.
 */
#include "ProgramTestSupport.h"

#include <set>

using namespace programtest;

TEST_F (ProgramFixture, CatalogOrderLookups)
{
    struct Row
    {
        const char* what;
        int got, want;
    };
    auto& e = *engine;
    // The calls run while this array is built, and the loop below only compares. A position and a
    // model number are different things: position 10 of module 7 holds model 0, the last one, so
    // asking for the next after model 0 gives 0 again. At either end of a table the model itself
    // comes back, while -1 means there is no table or no such entry.
    const Row rows[] = {
        { "pedal position 0", e.catalogToModelIndex (1, 0), 10 },
        { "pedal 2 shares the table", e.catalogToModelIndex (2, 0), 10 },
        { "delay position 10", e.catalogToModelIndex (7, 10), 0 },
        { "reverb position 7", e.catalogToModelIndex (8, 7), 7 },
        { "tuner any position", e.catalogToModelIndex (0, 5), 0 },
        { "noise reduction", e.catalogToModelIndex (5, 3), 0 },
        { "bad module", e.catalogToModelIndex (9, 0), -1 },
        { "cabinet model 0", e.modelToCatalogIndex (4, 0), 8 },
        { "amp model 13", e.modelToCatalogIndex (3, 13), 9 },
        { "tuner has no table", e.modelToCatalogIndex (0, 0), -1 },
        { "model not in table", e.modelToCatalogIndex (3, 40), -1 },
        { "previous of cabinet 0", e.getPreviousModelInCatalog (4, 0), 4 },
        { "previous of the first delay", e.getPreviousModelInCatalog (7, 5), 5 },
        { "next of amp 8", e.getNextModelInCatalog (3, 8), 13 },
        { "next of the last modulation", e.getNextModelInCatalog (6, 11), 11 },
        { "next of the last delay", e.getNextModelInCatalog (7, 0), 0 },
        { "previous for the tuner", e.getPreviousModelInCatalog (0, 0), -1 },
        { "next for noise reduction", e.getNextModelInCatalog (5, 0), -1 },
    };
    for (const auto& r : rows)
        EXPECT_EQ (r.got, r.want) << r.what;

    // Walking the catalog forward visits every model once.
    for (int module : { 1, 3, 4, 6, 7, 8 })
    {
        SCOPED_TRACE (module);
        // Indexed by model number, so a module's models must be numbered from 0 to its count less
        // one. Modules 0 and 5 are left out of the walk because they have no table and the next
        // model would be -1; module 2 shares the table of module 1.
        std::vector<bool> seen (static_cast<size_t> (e.getModelCount (module)), false);
        int model = e.catalogToModelIndex (module, 0);
        // As many steps as models with no repeat means that each was visited. The last step asks
        // for the model after the final one and gets the same model back, but the loop ends before
        // using it.
        for (int i = 0; i < e.getModelCount (module); ++i)
        {
            EXPECT_FALSE (seen[static_cast<size_t> (model)]);
            seen[static_cast<size_t> (model)] = true;
            EXPECT_EQ (e.modelToCatalogIndex (module, model), i);
            model = e.getNextModelInCatalog (module, model);
        }
    }
}

TEST_F (ProgramFixture, CombinationTable)
{
    auto& e = *engine;
    EXPECT_EQ (e.findCombi (0, 6), 2);
    EXPECT_EQ (e.findCombi (0, 0), -1);
    EXPECT_FALSE (e.isCombination (0, 0));
    EXPECT_TRUE (e.isCombination (18, 6));

    // Start values that match neither an expected model nor the -1 of a failed lookup, so the
    // checks below prove that the call wrote both.
    int amp = -7, cab = -7;
    e.getCombiModelsAtGridPosition (2, 1, amp, cab);
    EXPECT_EQ (amp, 6);
    EXPECT_EQ (cab, 10);
    e.getCombiModelsAtGridPosition (7, 7, amp, cab); // no row there: outputs unchanged
    EXPECT_EQ (amp, 6);
    EXPECT_EQ (cab, 10);

    // Each of the twenty rows fills one cell of the five-by-four grid and finds itself again.
    std::set<std::pair<int, int>> cells;
    for (int row = 0; row < 20; ++row)
    {
        SCOPED_TRACE (row);
        int column = -1, page = -1;
        e.getCombiGridPosition (row, column, page);
        // The second member is false when the cell was already taken by an earlier row.
        EXPECT_TRUE (cells.insert ({ column, page }).second);
        e.getCombiModels (row, amp, cab);
        // Fresh in each round: a cell without a row leaves its outputs unchanged, so values kept
        // from an earlier round could hide a failed lookup.
        int a2 = -1, c2 = -1;
        e.getCombiModelsAtGridPosition (column, page, a2, c2);
        EXPECT_EQ (a2, amp);
        EXPECT_EQ (c2, cab);
        EXPECT_EQ (e.findCombi (amp, cab), row); // every pair occurs once
        EXPECT_TRUE (e.getCombiModuleImageKey (row).startsWith ("ModuleCombi_"));
        EXPECT_TRUE (e.getCombiLogoImageKey (row).startsWith ("CatalogLogo_Combi"));
    }
    EXPECT_EQ (cells.size(), 20u);
    EXPECT_EQ (e.getCombiHint (2), "ALDOR Fennel Twin");
    EXPECT_EQ (e.getCombiHint (7), "ISLE '80s");
    EXPECT_EQ (e.getCombiModuleImageKey (19), "ModuleCombi_ModdedOD");
}

TEST_F (ProgramFixture, ModuleRows)
{
    auto& e = *engine;
    EXPECT_FALSE (e.canBypassModule (3));
    EXPECT_FALSE (e.canDisconnectModule (4));
    EXPECT_FALSE (e.hasDependenceModule (3));
    EXPECT_TRUE (e.hasDependenceModule (4));
    EXPECT_FALSE (e.canModelChange (5));
    EXPECT_TRUE (e.isStereoModule (8));
    EXPECT_FALSE (e.isStereoModule (1));
    EXPECT_EQ (e.getModuleNameNoSpace (1), "PedalFX1");
    EXPECT_EQ (e.getModuleAbbrName (5), "Nrd");
    EXPECT_EQ (e.getModuleImageName (4), "Cab");

    // Indexed by module number; modules 0 and 5, the two without a catalog table, have a single
    // model.
    const int counts[] = { 1, 18, 18, 19, 12, 1, 12, 11, 15 };
    for (int m = 0; m < 9; ++m)
    {
        EXPECT_EQ (e.getModelCount (m), counts[m]);
        EXPECT_TRUE (e.canOrderModule (m));
    }
    EXPECT_EQ (e.getModelCount (-1), 0);
    EXPECT_EQ (e.getModelCount (9), 0);

    // While "Always show the amp edit panel" is off, Amp and Cabinet count as selectable.
    e.setAlwaysAmpEditPanelShown (false);
    EXPECT_TRUE (e.isModuleSelectable (3));
    EXPECT_TRUE (e.isModuleSelectable (1));
    e.setAlwaysAmpEditPanelShown (true);
    // Only the amp's answer turns with the setting; module 1 stays selectable both ways.
    EXPECT_FALSE (e.isModuleSelectable (3));
    EXPECT_TRUE (e.isModuleSelectable (1));
    EXPECT_TRUE (e.canOrderModule (4));

    // -1 is the selected module of the current program.
    state().selectedModule = 7;
    EXPECT_EQ (e.getModuleNameNoSpace (-1), "Delay");
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ (e.getModuleDefaultPosition (-1), (std::pair<float, float> { 0.0f, 0.0f }));
}
