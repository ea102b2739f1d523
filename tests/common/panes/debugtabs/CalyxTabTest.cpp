/*
 * Drives a CPKDebugCalyxPane through its own widgets and compares what it shows, stores and writes
 * with the engine's state. Tests that build a tab select the reverb model first, because the tab
 * keeps the rows it was built with. Clicks and text edits are queued and take effect only after
 * pump(), whereas a slider moved with sendNotificationSync acts at once. File choices are preset
 * as answers in the shared dialogs object, which also records requests, questions and messages for
 * later checks. A saved file is examined by external tools as well as by loading it back.
 */
#include "tests/common/panes/debugtabs/DebugTabFixture.h"

#include "common/debug/CPKDebugCalyxPane.h"
#include "common/library/CPKXml.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/support/TestSupport.h"

#include <array>

namespace
{
// An oracle run: fails the test (never skips) when the tool is not there.
struct Run
{
    // Starts at -1 so that a Run nobody filled in cannot pass a check for exit code 0.
    int exitCode = -1;
    juce::String output;
};
// Each entry of the command stays one argument of its own, and what the program printed is kept so
// that a failed check can show it.
Run runTool (const juce::StringArray& command)
{
    std::vector<std::string> argv;
    for (auto& a : command)
        argv.push_back (a.toStdString());
    std::string out;
    Run run;
    run.exitCode = plektra::test::runProgram (argv, &out);
    run.output = out;
    return run;
}

struct CalyxTab : DebugTabs
{
    // The effect index passed to the engine calls, and below it the one model of that effect on
    // which the tab is enabled. Both must match the engine's numbering.
    static constexpr int reverb = 8;
    static constexpr int hdRoom = 12;
    juce::File folder;

    void SetUp() override
    {
        DebugTabs::SetUp();
        folder = juce::File (juce::String (plektra::test::freshDir ("calyxtab").string()));
    }
    // The tab learns of a model change through a posted message, so without the pump an already
    // open tab would still show the old enablement.
    void useModel (int model)
    {
        selectModel (reverb, model);
        pump();
    }
    // Prefers a model whose parameter count differs from that of hdRoom, so that a tab rebuilding
    // its rows on a model change would be caught by the row count. If all counts are equal it
    // still returns a different model: 0, since hdRoom is 12.
    int anotherReverbModel() const
    {
        for (int m = 0; m < engine->getModelCount (reverb); ++m)
            if (m != hdRoom && engine->getNumParameters (0, reverb, m) != engine->getNumParameters (0, reverb, hdRoom))
                return m;
        return hdRoom == 0 ? 1 : 0;
    }
    // The answer has to be set before the click, and the click is only queued until pump() runs
    // it. The returned path is the one the tab is expected to write, "a.txt" giving "a.calyx"; it
    // is worked out here and does not prove that a file exists, so callers check that themselves.
    // An empty answer stands for cancelling.
    juce::File saveAs (CPKDebugCalyxPane& tab, const juce::File& answer)
    {
        dialogs.saveAnswer = answer;
        tab.getSaveButton()->triggerClick();
        pump();
        return answer.withFileExtension (".calyx");
    }
    // Same order as saveAs: answer, click, pump. The file is passed on unchanged, with no
    // extension added.
    void loadFrom (CPKDebugCalyxPane& tab, const juce::File& file)
    {
        dialogs.openAnswer = file;
        tab.getLoadButton()->triggerClick();
        pump();
    }
};
} // namespace

TEST_F (CalyxTab, OnHdRoomTheTabShowsItsFixedChildrenAndOneRowPerParameter)
{
    useModel (hdRoom);
    CPKDebugCalyxPane tab;
    EXPECT_EQ (tab.getName(), "DebugCalyxPane");
    // The order is that of getFixedChild, and the label checks after the loop pick entries 1, 4
    // and 7 by position, so inserting a row here means changing those indices too.
    const TabRow fixed[] = {
        { "new group", "", 8, 72, 480, 88 },
        { "new label", "Voicing for Calyx\n", 8, 8, 272, 24 },
        { "new button", "Load", 52, 43, 96, 24 },
        { "new button", "Save", 148, 43, 96, 24 },
        { "new label", "Reverb Name : ", 0, 172, 112, 24 },
        { "new text editor", "", 128, 172, 192, 24 },
        { "new label", "Parameter Name", 44, 204, 128, 24 },
        { "new label", "NOTE: This window works, only when HD-Room is selected.", 256, 8, 336, 24 },
        { "new label", "FILE : ", 8, 44, 64, 24 },
        { "new label", "- Please check the parameters you want to adopt as editable parameters by users.\n", 19, 106, 568, 24 },
        { "new label", "- Please decide on reverb name and parameter names.\n", 19, 85, 568, 24 },
        { "new label", "- The paramters you can select are up to 7 or less.", 19, 126, 568, 24 },
        { "new label", "NOTE: Reopen this window after selecting HD-ROOM.", 256, 24, 336, 24 },
    };
    for (int i = 0; i < 13; ++i)
        expectRow (tab.getFixedChild (i), fixed[i], i);
    expectDebugLabel (*dynamic_cast<juce::Label*> (tab.getFixedChild (1)), 24.1f, false);
    expectDebugLabel (*dynamic_cast<juce::Label*> (tab.getFixedChild (7)), 12.9f, false);
    EXPECT_EQ (dynamic_cast<juce::Label*> (tab.getFixedChild (4))->getJustificationType(), juce::Justification::centredRight);

    // Fatal on a mismatch, because the loop and the check of row 21 below index rows by this
    // count.
    ASSERT_EQ (tab.getNumRows(), 22);
    for (int i = 0; i < tab.getNumRows(); ++i)
    {
        SCOPED_TRACE (i);
        juce::String name, valueText;
        engine->getParameterName (name, 0, i, reverb);
        engine->getParameterValueText (valueText, 0, i, reverb);
        // Rows are 20 pixels apart; the toggle starts at 230 and the other widgets 5 pixels lower.
        // Row 3 thus has its toggle at y 290 and its slider at 295. Toggles are 24 high, so
        // neighbours overlap by 4 pixels.
        EXPECT_EQ (tab.getRowToggle (i)->getBounds(), juce::Rectangle<int> (15, 230 + 20 * i, 24, 24));
        EXPECT_EQ (tab.getRowNameEditor (i)->getBounds(), juce::Rectangle<int> (45, 235 + 20 * i, 100, 16));
        EXPECT_EQ (tab.getRowNameLabel (i)->getBounds(), juce::Rectangle<int> (135, 235 + 20 * i, 125, 15));
        EXPECT_EQ (tab.getRowValueLabel (i)->getBounds(), juce::Rectangle<int> (525, 235 + 20 * i, 80, 15));
        EXPECT_EQ (tab.getRowSlider (i)->getBounds(), juce::Rectangle<int> (250, 235 + 20 * i, 250, 16));
        EXPECT_EQ (tab.getRowNameLabel (i)->getText(), name);
        EXPECT_EQ (tab.getRowSlider (i)->getName(), name);
        EXPECT_EQ (tab.getRowValueLabel (i)->getText(), valueText);
        EXPECT_DOUBLE_EQ (tab.getRowSlider (i)->getMinimum(), engine->getParameterMin (0, i, reverb, -1));
        EXPECT_DOUBLE_EQ (tab.getRowSlider (i)->getMaximum(), engine->getParameterMax (0, i, reverb, -1));
        // Compared with a tolerance, unlike the limits above, so a tiny rounding difference
        // between slider and engine does not fail the row.
        EXPECT_NEAR (tab.getRowSlider (i)->getValue(), engine->getParameterValue (0, i, reverb), 1e-6);
        EXPECT_EQ (tab.getRowSlider (i)->findColour (juce::Slider::thumbColourId), juce::Colour (0xffbbbbbb));
        EXPECT_TRUE (tab.getRowSlider (i)->isEnabled());
    }
    // The last row ends at 230 + 20 * 21 + 24 = 674, which fixes how tall the rows' content is.
    EXPECT_EQ (tab.getRowToggle (21)->getBottom(), 674);
    // shoot() resizes the tab to 550 by 425, so the picture reaches only as far as row 9, whose
    // toggle starts at 410. Only pixels darker than half brightness are counted, so pale areas do
    // not help to reach 1000.
    EXPECT_GT (inkedPixels (shoot (tab, "calyx")), 1000);
}

// Builds the tab on a different model, then switches to hdRoom and back. Enablement must follow
// the model both times, while the rows remain those made for the first model.
TEST_F (CalyxTab, OffHdRoomEverythingIsDisabledAndTheRowsStayWhenHdRoomIsChosen)
{
    const int other = anotherReverbModel();
    useModel (other);
    CPKDebugCalyxPane tab;
    const int rows = engine->getNumParameters (0, reverb, other);
    ASSERT_EQ (tab.getNumRows(), rows);
    EXPECT_FALSE (tab.getLoadButton()->isEnabled());
    EXPECT_FALSE (tab.getSaveButton()->isEnabled());
    EXPECT_FALSE (tab.getReverbNameEditor()->isEnabled());
    for (int i = 0; i < rows; ++i)
        EXPECT_FALSE (tab.getRowSlider (i)->isEnabled() || tab.getRowToggle (i)->isEnabled() || tab.getRowNameEditor (i)->isEnabled());

    // The model notice may come from any thread: it only posts the tab a message.
    useModel (hdRoom);
    EXPECT_TRUE (tab.getLoadButton()->isEnabled());
    EXPECT_TRUE (tab.getRowSlider (0)->isEnabled());
    // The count is still that of the other model: a switch enables the existing rows and does not
    // rebuild them.
    EXPECT_EQ (tab.getNumRows(), rows);
    useModel (other);
    EXPECT_FALSE (tab.getSaveButton()->isEnabled());
    EXPECT_FALSE (tab.getRowToggle (0)->isEnabled());
}

TEST_F (CalyxTab, EditsReachTheVoicingAndASliderStoresItsValueInSinglePrecision)
{
    useModel (hdRoom);
    CPKDebugCalyxPane tab;
    // Passing true makes the editor announce the change, but the announcement is posted, so the
    // engine has the names only after the pump.
    tab.getReverbNameEditor()->setText ("Warm Room", true);
    tab.getRowNameEditor (3)->setText ("Size", true);
    pump();
    EXPECT_EQ (engine->getCalyxVoicingName(), "Warm Room");
    EXPECT_EQ (engine->getCalyxValueName (3), "Size");
    // Eight flags: the tab does not count them.
    for (int i = 0; i < 8; ++i)
        tab.getRowToggle (i)->triggerClick();
    pump();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (engine->isCalyxValueUsable (i)) << i;

    auto& slider = *tab.getRowSlider (1);
    // A point inside the range that single precision is unlikely to hold exactly. With a range of
    // 0 to 1, 0.37 would be stored as about 0.370000005.
    const double target = slider.getMinimum() + 0.37 * (slider.getMaximum() - slider.getMinimum());
    slider.setValue (target, juce::sendNotificationSync);
    // The expectation starts from slider.getValue(), not target, since the slider may snap the
    // value to its own step. The casts then repeat the engine's rounding to float, which allows an
    // exact comparison.
    EXPECT_EQ (engine->getCalyxValue (1), (double) (float) slider.getValue());
    juce::String text;
    engine->getParameterValueText (text, 0, 1, reverb);
    EXPECT_EQ (tab.getRowValueLabel (1)->getText(), text);
    // The refresh after the move wrote the names back without storing them again.
    EXPECT_EQ (tab.getRowNameEditor (3)->getText(), "Size");
}

// Follows one voicing through the whole trip: set in the engine, saved by the tab, inspected by
// outside tools, overwritten in the engine and loaded again.
TEST_F (CalyxTab, ASavedVoicingIsAValidCrLfDocumentWithNineDigitValuesAndLoadsBack)
{
    useModel (hdRoom);
    CPKDebugCalyxPane tab;
    // The ampersand, quotes and angle brackets must be escaped in an XML attribute; written raw
    // they would break the document or come back altered.
    engine->setCalyxVoicingName ("Hall & \"Room\" <1>");
    for (int i = 0; i < 22; ++i)
    {
        engine->setCalyxValueName (i, "P" + juce::String (i) + (i == 5 ? " ä" : ""));
        engine->setCalyxValueUsable (i, i % 3 == 0);
    }
    // A tenth of the range rarely has a short binary form, so this value puts the written digits
    // to the test.
    auto& slider = *tab.getRowSlider (2);
    slider.setValue (slider.getMinimum() + 0.1 * (slider.getMaximum() - slider.getMinimum()), juce::sendNotificationSync);

    // A name typed with another extension gets ".calyx" in its place.
    const auto file = saveAs (tab, folder.getChildFile ("voicing.txt"));
    ASSERT_EQ (file.getFileName(), "voicing.calyx");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_EQ (dialogs.savePatterns.back(), "*.calyx");
    EXPECT_FALSE (folder.getChildFile ("voicing.txt").exists());

    const auto lint = runTool ({ "xmllint", "--noout", file.getFullPathName() });
    EXPECT_EQ (lint.exitCode, 0) << lint.output;
    // Dumps the first 48 bytes as plain hex. xxd breaks that output into lines, so the newlines
    // are removed before the search. The sought run is 12 bytes long and is found only if it
    // starts at offset 36 or earlier, which also limits the length of the declaration.
    const auto hex = runTool ({ "xxd", "-p", "-l", "48", file.getFullPathName() });
    ASSERT_EQ (hex.exitCode, 0) << hex.output;
    // "?>" CR LF CR LF "<Calyx": the declaration, an empty line, then the element.
    EXPECT_TRUE (hex.output.removeCharacters ("\n").contains ("3f3e0d0a0d0a3c43616c7978")) << hex.output;

    // The script receives the file's path followed by the 22 engine values in row order, so it can
    // judge the file without using the program's own reader.
    juce::StringArray oracle { PLEKTRA_PYTHON, juce::String (DEBUG_TABS_TEST_DIR) + "/calyx_oracle.py", file.getFullPathName() };
    for (int i = 0; i < 22; ++i)
    {
        char v[40];
        // Seventeen significant digits identify a double exactly, so the script gets the engine's
        // value without loss; the longest such text fits easily in 40 characters.
        std::snprintf (v, sizeof v, "%.17g", engine->getCalyxValue (i));
        oracle.add (v);
    }
    const auto checked = runTool (oracle);
    EXPECT_EQ (checked.exitCode, 0) << checked.output;

    // Load it back over a changed voicing: names, flags and values as saved.
    std::array<double, 22> saved {};
    // Taken before the load, because afterwards the engine holds what was read from the file.
    for (int i = 0; i < 22; ++i)
        saved[(size_t) i] = engine->getCalyxValue (i);
    engine->setCalyxVoicingName ("changed");
    for (int i = 0; i < 22; ++i)
    {
        engine->setCalyxValueName (i, "x");
        // The exact opposite of the saved pattern, so the load has to change all 22 flags; one
        // left alone shows up as a failure.
        engine->setCalyxValueUsable (i, i % 3 != 0);
    }
    loadFrom (tab, file);
    EXPECT_EQ (dialogs.openPatterns.back(), "*.calyx");
    EXPECT_EQ (engine->getCalyxVoicingName(), "Hall & \"Room\" <1>");
    EXPECT_EQ (tab.getReverbNameEditor()->getText(), "Hall & \"Room\" <1>");
    for (int i = 0; i < 22; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (engine->getCalyxValueName (i), "P" + juce::String (i) + (i == 5 ? " ä" : ""));
        EXPECT_EQ (engine->isCalyxValueUsable (i), i % 3 == 0);
        EXPECT_EQ (tab.getRowToggle (i)->getToggleState(), i % 3 == 0);
        // The file carries decimal text, so the expected value is the saved one formatted and
        // parsed back, not the original double.
        EXPECT_EQ (engine->getCalyxValue (i), std::stod (CPKXml::formatReal (saved[(size_t) i]).toStdString()));
    }

    // A name without extension gets ".calyx" added.
    EXPECT_EQ (saveAs (tab, folder.getChildFile ("plain")).getFileName(), "plain.calyx");
    EXPECT_TRUE (folder.getChildFile ("plain.calyx").existsAsFile());
}

// Loading must be all or nothing: whatever is wrong with the file, the names and the value set
// beforehand stay as they were.
TEST_F (CalyxTab, AForeignOrDamagedFileLeavesTheVoicing)
{
    useModel (hdRoom);
    CPKDebugCalyxPane tab;
    engine->setCalyxVoicingName ("kept");
    engine->setCalyxValueName (0, "kept name");
    const double before = engine->getCalyxValue (0);
    struct Case
    {
        const char* name;
        const char* content;
    };
    // The cases fail at different stages: a well-formed document with the wrong root element, text
    // that does not parse, and the right element with an impossible value. The last also carries a
    // reverb name, so a loader that applied attributes before checking them all would replace
    // "kept".
    const Case cases[] = {
        { "another element", "<?xml version=\"1.0\"?>\r\n<Other ReverbName=\"foreign\" Name0=\"x\" Value0=\"1\"/>" },
        { "not xml", "this is no voicing" },
        { "a value out of range", "<Calyx ReverbName=\"foreign\" Value0=\"1e30\"/>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + ".calyx");
        ASSERT_TRUE (file.replaceWithText (c.content));
        loadFrom (tab, file);
        EXPECT_EQ (engine->getCalyxVoicingName(), "kept");
        EXPECT_EQ (engine->getCalyxValueName (0), "kept name");
        EXPECT_EQ (engine->getCalyxValue (0), before);
    }
    // A path that this test never created: the load must cope with a file that cannot be opened.
    loadFrom (tab, folder.getChildFile ("missing.calyx"));
    EXPECT_EQ (engine->getCalyxVoicingName(), "kept");
}

// A voicing file that is there already is replaced only when the user says so; the question names
// the file as it would be written, with its extension.
// Load and Save each ask with a chooser that names the voicing files: its title, the instruction
// above the files and the filter's description.
TEST_F (CalyxTab, TheChoosersSayTheyAreForCalyxFiles)
{
    useModel (hdRoom);
    CPKDebugCalyxPane tab;
    // Empty answers cancel both choosers, so only the requests are left to look at. Load comes
    // before Save, and the expected table relies on that order.
    loadFrom (tab, {});
    saveAs (tab, {});
    ASSERT_EQ (dialogs.requests.size(), 2u);
    const struct
    {
        const char* title;
        const char* instruction;
        bool save;
    } expected[] = { { "Open calyx file", "Please choose a calyx file that you want to open...", false },
                     { "Save calyx file", "", true } };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& r = dialogs.requests[i];
        SCOPED_TRACE (expected[i].title);
        EXPECT_EQ (r.title, expected[i].title);
        EXPECT_EQ (r.instruction, expected[i].instruction);
        EXPECT_EQ (r.description, "calyx files");
        EXPECT_EQ (r.patterns, "*.calyx");
        EXPECT_EQ (r.save, expected[i].save);
        EXPECT_EQ (r.startFolder, juce::File());
    }
}

// The desktop's service shows such a request as the library's own dialog box: titled, on white and
// in the library's look, not the skin; cancelled, it chooses nothing.
TEST_F (CalyxTab, TheDesktopsChooserShowsTheRequestsTitleOnWhiteInTheLibrarysLook)
{
    // The real service, in place of the preset answers used by the other tests, so an actual
    // dialog box opens here.
    CPKDialogService desktop;
    struct Seen
    {
        juce::String title;
        juce::Colour background;
        bool libraryLook = false, found = false;
    } seen;
    // chooseFile returns only once its box is closed, so the box has to be inspected and dismissed
    // from inside its modal loop. The timer does that, looking again at each tick until the box is
    // there.
    struct Finder : juce::Timer
    {
        Seen& seen;
        explicit Finder (Seen& s) : seen (s) {}
        void timerCallback() override
        {
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            {
                auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i));
                // Ending the modal state works only on a box that is already modal, so one found
                // too early is left for the next tick.
                if (box == nullptr || ! box->isCurrentlyModal())
                    continue;
                // Everything is noted before the box is closed, since it may not outlive its modal
                // state.
                seen.found = true;
                seen.title = box->getName();
                seen.background = box->getBackgroundColour();
                // Both casts are needed: the first accepts any look built on the library's V4
                // look, and the second excludes the program's skin should it be one of those.
                seen.libraryLook = dynamic_cast<juce::LookAndFeel_V4*> (&box->getLookAndFeel()) != nullptr
                                   && dynamic_cast<CPKLookAndFeel*> (&box->getLookAndFeel()) == nullptr;
                stopTimer();
                // Zero is the result of a cancelled dialog, which is why chooseFile is expected to
                // return an empty File.
                box->exitModalState (0);
                return;
            }
        }
    } finder (seen);
    finder.startTimer (20);
    const auto chosen = desktop.chooseFile ({ folder, "*.calyx", "Open calyx file", "Please choose a calyx file that you want to open...",
                                              "calyx files", false });
    // Tells a box that never appeared from one with wrong properties; the other fields would then
    // hold only their defaults.
    EXPECT_TRUE (seen.found);
    EXPECT_EQ (seen.title, "Open calyx file");
    EXPECT_EQ (seen.background, juce::Colours::white);
    EXPECT_TRUE (seen.libraryLook);
    EXPECT_EQ (chosen, juce::File());
}

TEST_F (CalyxTab, ASaveOverAnExistingFileAsksFirstAndNoKeepsIt)
{
    useModel (hdRoom);
    CPKDebugCalyxPane tab;
    const auto old = folder.getChildFile ("old.calyx");
    ASSERT_TRUE (old.replaceWithText ("old voicing"));
    struct Row
    {
        const char* typed;
        bool yes;
        int questions;
        bool replaced;
    };
    // The three refusals come first because they need the old content intact; the accepted one
    // replaces it and must stay last. All four typed names lead to old.calyx: "old" gains the
    // extension and "old.txt" has its own replaced.
    for (auto r : { Row { "old", false, 1, false }, Row { "old.calyx", false, 1, false }, Row { "old.txt", false, 1, false },
                    Row { "old", true, 1, true } })
    {
        SCOPED_TRACE (juce::String (r.typed) + (r.yes ? " yes" : " no"));
        // Cleared each round so that the count and questions[0] belong to this save alone.
        dialogs.questions.clear();
        dialogs.okCancelAnswer = r.yes;
        saveAs (tab, folder.getChildFile (r.typed));
        ASSERT_EQ ((int) dialogs.questions.size(), r.questions);
        EXPECT_TRUE (dialogs.questions[0].contains ("old.calyx")) << dialogs.questions[0];
        // A written voicing begins with an XML declaration and the old text does not, so the first
        // characters tell which of the two is on disk.
        EXPECT_EQ (old.loadFileAsString().startsWith ("<?xml"), r.replaced);
        if (! r.replaced)
        {
            EXPECT_EQ (old.loadFileAsString(), "old voicing");
        }
    }
    EXPECT_TRUE (dialogs.messages.empty());
    // A new name is written without a question.
    dialogs.questions.clear();
    // The preset answer is still yes from the last row, so the file's existence alone would not
    // show that no question was asked; the check below does.
    EXPECT_TRUE (saveAs (tab, folder.getChildFile ("fresh")).existsAsFile());
    EXPECT_TRUE (dialogs.questions.empty());
}

TEST_F (CalyxTab, ASaveThatCannotWriteSaysSoAndLeavesWhatWasThere)
{
    useModel (hdRoom);
    CPKDebugCalyxPane tab;
    // A file where the folder should be: nothing can be written below it.
    const auto notAFolder = folder.getChildFile ("not a folder");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    saveAs (tab, notAFolder.getChildFile ("v.calyx"));
    // Fatal on a mismatch, because the next lines read messages[0].
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (dialogs.messages[0].message.contains ("v.calyx"));
    EXPECT_EQ (notAFolder.loadFileAsString(), "x");

    // A folder in the way of the file: the save fails and the folder keeps what it holds.
    const auto blocked = folder.getChildFile ("blocked.calyx");
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("inside").replaceWithText ("old"));
    // The typed name becomes blocked.calyx, which is the path of the directory just made.
    saveAs (tab, folder.getChildFile ("blocked"));
    // Messages add up over the test, so this second failure brings the total to 2, and the
    // cancelled save below must leave it there.
    EXPECT_EQ (dialogs.messages.size(), 2u);
    EXPECT_EQ (blocked.getChildFile ("inside").loadFileAsString(), "old");

    // Cancelling writes nothing and says nothing.
    saveAs (tab, juce::File());
    EXPECT_EQ (dialogs.messages.size(), 2u);
}
