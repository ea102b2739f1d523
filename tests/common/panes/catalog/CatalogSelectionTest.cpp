/*
 * Checks what becomes of the engine's models and parameters while a catalog is open, and after it
 * closes by a button, a double click, an applied program or the end of its main pane. A press
 * changes the model at once; OK and a double click leave it, while Cancel and the close box bring
 * back the state from the opening. parametersOf and moveParameters read and disturb the values, so
 * that a restore of the model alone is noticed. Listener counts show whether a pane is registered
 * just while it is shown, and the last test compares the overview texts with the string table.
 */
#include "CatalogPaneFixture.h"

#include "common/effecttables/CPKEffectManagerTables.h"
#include "common/library/CPKFXData.h"
#include "common/panes/catalog/CPKCatalogOverview.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "tests/support/TestSupport.h"

namespace
{
// A module's program parameters as the engine holds them now.
std::vector<float> parametersOf (CPKEffectManager& engine, int module)
{
    std::vector<float> values;
    for (int i = 0; i < engine.getNumProgramParameters (0, module, -1); ++i)
        values.push_back (engine.getParameterValue (0, i, module));
    return values;
}

// Moves every parameter of the module a third of the way from its minimum, so that a restore that
// forgets them shows.
void moveParameters (CPKEffectManager& engine, int module)
{
    for (int i = 0; i < engine.getNumProgramParameters (0, module, -1); ++i)
    {
        // The target comes from the parameter's own range: 0 to 10 gives about 3.33.
        const double lo = engine.getParameterMin (0, i, module, -1), hi = engine.getParameterMax (0, i, module, -1);
        engine.setParameterValue (0, i, lo + (hi - lo) / 3.0, module, true);
    }
}
} // namespace

TEST_F (CatalogPanes, AClickChoosesLiveOkKeepsCancelAndCloseBoxRestoreModelAndParameters)
{
    buildMainPane();
    const int module = 6;
    // The modulation catalog, kind 5, works on module 6. Position 5 in its four rows is row 5 % 4
    // = 1, column 5 / 4 = 1.
    selectModel (module, engine->catalogToModelIndex (module, 5));
    moveParameters (*engine, module);
    const auto before = parametersOf (*engine, module);
    ASSERT_FALSE (before.empty());

    // The order matters: cancel and close bring the model back to position 5, where the next round
    // starts, while ok leaves position 3 and so comes last.
    for (auto* which : { "cancel", "close", "ok" })
    {
        SCOPED_TRACE (which);
        auto& pane = show (5);
        ASSERT_TRUE (pane.isVisible());
        EXPECT_TRUE (pane.isListening());
        EXPECT_EQ (std::pair (pane.getSelectedRow(), pane.getSelectedColumn()), std::pair (1, 1)); // position 5
        EXPECT_TRUE (pane.getCell (1, 1)->isSelected());
        // Two choices in a row, 2 + 2 * 4 = 10 and 3 + 0 * 4 = 3, show that a restore goes back to
        // the opening and not just to the click before.
        press (pane, 2, 2); // position 10
        EXPECT_EQ (currentPosition (module), 10);
        press (pane, 3, 0); // position 3
        EXPECT_EQ (currentPosition (module), 3);
        EXPECT_TRUE (pane.getCell (3, 0)->isSelected());
        EXPECT_FALSE (pane.getCell (2, 2)->isSelected());
        juce::String name;
        // The -1 asks for the module's current model.
        engine->getModelName (name, module, -1, false);
        EXPECT_EQ (pane.getModelNameLabel()->getText(), name.toUpperCase());
        // The texts are ordered by model index, not by catalog position.
        EXPECT_EQ (pane.getOverview()->getTextEditor().getText(), pane.getOverview()->getTexts()[(size_t) engine->getCurrentModel (module)]);

        // The second letter tells cancel from close.
        auto* button = which[0] == 'c' ? (which[1] == 'a' ? pane.getButtonCancel() : pane.getButtonClose()) : pane.getButtonOK();
        click (*button);
        EXPECT_FALSE (pane.isVisible());
        EXPECT_FALSE (pane.isListening());
        EXPECT_FALSE (main->isCatalogPaneShown());
        if (which[0] == 'o')
            EXPECT_EQ (currentPosition (module), 3);
        else
        {
            EXPECT_EQ (currentPosition (module), 5);
            EXPECT_EQ (parametersOf (*engine, module), before);
        }
    }
}

TEST_F (CatalogPanes, CombinationCancelPutsBackAmpAndCabinetWithTheirParameters)
{
    buildMainPane();
    // A pair that is none of the combinations: nothing is selected, both names still show.
    int amp0 = -1, cab0 = -1;
    engine->getCombiModels (0, amp0, cab0);
    // Steps through the cabinets from the one behind cab0, wrapping round, until the pair with
    // amp0 is no combination. The loop needs at least one such cabinet to end.
    int cabinet = (cab0 + 1) % engine->getModelCount (4);
    while (engine->isCombination (amp0, cabinet))
        cabinet = (cabinet + 1) % engine->getModelCount (4);
    selectModel (3, amp0);
    selectModel (4, cabinet);
    // Done after both models are chosen, so the values read next belong to the pair that Cancel
    // has to bring back.
    moveParameters (*engine, 3);
    moveParameters (*engine, 4);
    // This engine's cabinets keep all their values as voicing (no program parameters); should a
    // cabinet get some, they are held to the same restore.
    const auto ampBefore = parametersOf (*engine, 3), cabBefore = parametersOf (*engine, 4);
    ASSERT_FALSE (ampBefore.empty());

    auto& pane = show (4);
    EXPECT_EQ (std::pair (pane.getSelectedRow(), pane.getSelectedColumn()), std::pair (-1, -1));
    juce::String ampName, cabName;
    engine->getModelName (ampName, 3, -1, false);
    engine->getModelName (cabName, 4, -1, false);
    EXPECT_EQ (pane.getCombiAmpLabel()->getText(), "AMP : " + ampName.toUpperCase());
    EXPECT_EQ (pane.getCombiCabLabel()->getText(), "CAB : " + cabName.toUpperCase());
    // With nothing selected the overview shows the first text.
    EXPECT_EQ (pane.getOverview()->getTextEditor().getText(), pane.getOverview()->getTexts()[0]);

    // Row 2, column 3 in five rows is 2 + 3 * 5 = 17. The one press changes both modules, amp and
    // cabinet.
    press (pane, 2, 3); // combination 17
    int amp = -1, cab = -1;
    engine->getCombiModels (17, amp, cab);
    EXPECT_EQ (engine->getCurrentModel (3), amp);
    EXPECT_EQ (engine->getCurrentModel (4), cab);
    EXPECT_EQ (std::pair (pane.getSelectedRow(), pane.getSelectedColumn()), std::pair (2, 3));
    EXPECT_EQ (pane.getOverview()->getTextEditor().getText(), pane.getOverview()->getTexts()[17]);

    click (*pane.getButtonCancel());
    EXPECT_EQ (engine->getCurrentModel (3), amp0);
    EXPECT_EQ (engine->getCurrentModel (4), cabinet);
    EXPECT_EQ (parametersOf (*engine, 3), ampBefore);
    EXPECT_EQ (parametersOf (*engine, 4), cabBefore);
}

TEST_F (CatalogPanes, AProgramAppliedWhileOpenClosesTheCatalogAndStaysAsApplied)
{
    buildMainPane();
    selectModel (8, engine->catalogToModelIndex (8, 2));
    // The captured program holds position 2 for module 8. It serves both applies, before and
    // during the open catalog, and is released only after the second.
    auto* program = engine->captureGuitarProgram (false);
    ASSERT_NE (program, nullptr);
    EXPECT_TRUE (engine->applyGuitarProgram (program, true));
    pump();

    auto& pane = show (7);
    press (pane, 1, 2); // position 9
    EXPECT_EQ (currentPosition (8), 9);
    EXPECT_TRUE (engine->applyGuitarProgram (program, true));
    program->release();
    pump();
    EXPECT_FALSE (pane.isVisible());
    EXPECT_FALSE (main->isCatalogPaneShown());
    // Position 9 was a choice in the open catalog, and the applied program has to win over it. The
    // flag checked below shows that closing the catalog left the program unedited.
    EXPECT_EQ (currentPosition (8), 2);
    ASSERT_NE (engine->getCurrentGuitarProgram(), nullptr);
    EXPECT_FALSE (engine->getCurrentGuitarProgram()->isEdited);
}

TEST_F (CatalogPanes, ShowingTwiceCapturesOnceAndHidingUnregisters)
{
    buildMainPane();
    const auto listenersBefore = engine->getNumListeners();
    auto& pane = show (6);
    EXPECT_EQ (engine->getNumListeners(), listenersBefore + 1);
    // The pane is already open, so neither this nor the next call may register it again; a second
    // entry would show as listenersBefore + 2.
    main->showCatalogPane (6);
    pane.setVisible (true);
    EXPECT_EQ (engine->getNumListeners(), listenersBefore + 1);
    main->closeCatalogPane();
    EXPECT_EQ (engine->getNumListeners(), listenersBefore);
    // The closed pane still belongs to the main pane, so it can be hidden once more, and the count
    // must not fall below where it began.
    pane.setVisible (false);
    EXPECT_EQ (engine->getNumListeners(), listenersBefore);
}

TEST_F (CatalogPanes, AShownCatalogLeavesTheListsWhenTheMainPaneGoes)
{
    // Counted before the main pane exists, so that the listeners it brings along must be gone
    // again as well.
    const auto engineBefore = engine->getNumListeners();
    const auto guiBefore = gui->getNumListeners();
    buildMainPane();
    show (2);
    // The catalog is still open at this point, so its destruction, and not a close, has to take it
    // off the lists.
    main.reset();
    EXPECT_EQ (engine->getNumListeners(), engineBefore);
    EXPECT_EQ (gui->getNumListeners(), guiBefore);
    selectModel (3, 1); // a notice to whatever is still listed
    pump();
}

TEST_F (CatalogPanes, DoubleClickKeepsTheClickedModelAndCloses)
{
    buildMainPane();
    selectModel (1, engine->catalogToModelIndex (1, 0));
    auto& pane = show (0);
    press (pane, 2, 3); // position 17
    // Comes after the press, which has already chosen the model at 2 + 3 * 5 = 17. Closing this
    // way must not restore position 0 from the opening.
    pane.cellDoubleClicked (pane.getCell (2, 3), 2, 3);
    pump();
    EXPECT_FALSE (pane.isVisible());
    EXPECT_EQ (currentPosition (1), 17);
    // A cell that is not the one at the position it names is ignored.
    auto& again = show (0);
    // The cell of (0, 0) is passed as (1, 1). If either were taken, the position would become 0 or
    // 1 + 1 * 5 = 6 instead of staying 17.
    again.cellClicked (again.getCell (0, 0), 1, 1);
    pump();
    EXPECT_EQ (currentPosition (1), 17);
    click (*again.getButtonOK());
}

TEST_F (CatalogPanes, OverviewTextsAreTheEnglishTablesWithLineBreaks)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xmllint"));
    buildMainPane();
    const auto table = (plektra::test::sourceDir() / "resources" / "strings" / "en.xml").string();
    // A missing entry costs a run of xmllint, and the combinations ask again for the amp and
    // cabinet texts, so the answers are kept by key.
    std::map<juce::String, juce::String> cache;
    auto english = [&] (int module, int model) {
        const juce::String key = CPKEffectTables::model (module, model)->columns[ModelAttribute::LocalizedKey];
        if (cache.count (key) == 0)
        {
            std::string out;
            // The tool's closing line break is cut before ## is replaced, so that breaks the text
            // itself ends with are kept.
            EXPECT_EQ (plektra::test::runProgram ({ "xmllint", "--xpath", "string(/*/" + key.toStdString() + "/@Text)", table }, &out), 0) << key;
            // xmllint ends its answer with a line break of its own.
            cache[key] = juce::String::fromUTF8 (out.c_str()).trimCharactersAtEnd ("\n").replace ("##", "\n");
        }
        return cache[key];
    };
    for (int kind = 0; kind < kinds; ++kind)
    {
        SCOPED_TRACE (kind);
        auto& pane = catalog (kind);
        const auto& texts = pane.getOverview()->getTexts();
        const auto& modules = pane.getModules();
        ASSERT_EQ ((int) texts.size(), modelCountOf (kind));
        for (int i = 0; i < (int) texts.size(); ++i)
        {
            if (kind != 4)
            {
                // XPath's string() gives empty text for a missing key, which would equal an empty
                // overview text, so emptiness is ruled out first.
                EXPECT_FALSE (english (modules[0], i).isEmpty());
                EXPECT_EQ (texts[(size_t) i], english (modules[0], i)) << i;
                continue;
            }
            // The expected text of a combination is put together from its amp's and its cabinet's,
            // each under a heading in brackets, with an empty line between the two parts.
            int amp = -1, cab = -1;
            engine->getCombiModels (i, amp, cab);
            juce::String a, c;
            engine->getModelName (a, 3, amp, false);
            engine->getModelName (c, 4, cab, false);
            EXPECT_EQ (texts[(size_t) i], "[AMP : " + a.toUpperCase() + "]\n" + english (3, amp) + "\n\n[CAB : " + c.toUpperCase() + "]\n"
                                              + english (4, cab));
        }
    }
    // Marks at the end count as well: four of them make two breaks.
    EXPECT_EQ (CPKCatalogOverview::withLineBreaks ("one##two####"), "one\ntwo\n\n");
}
