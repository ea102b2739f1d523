/*
 * Runs the GUI manager against real preferences, resource and effect manager singletons. The first
 * two tests follow one setting from the stored "View" attribute into the manager and on to the
 * engine, whose module selectability shows what arrived, then back into the preferences on saving.
 * Releasing and creating the manager again stands for a restart, while the engine and preferences
 * live on. The last test compares a list's pixels before and during a file drag.
 */
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/widgets/CPKTableListBox.h"
#include "marlow_juce/common/CMBXResource.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The singletons start-up creates before the GUI manager, over the test's own settings folder.
struct CPKGuiManagerWithEngine : ::testing::Test
{
    // As a member it is built before SetUp and destroyed after TearDown, so JUCE is running for
    // the singletons' whole life.
    juce::ScopedJuceInitialiser_GUI gui;

    void SetUp() override
    {
        CMBXResource::getInstance();
        auto* prefs = CPKPreferences::getInstance();
        prefs->setSavingEnabled (false);
        prefs->load();
        CPKEffectManager::getInstance();
    }
    void TearDown() override
    {
        // Released in the reverse of the order they were created. The first test has already
        // released its GUI manager by now, so this call has to cope with there being none.
        CPKGuiManager::releaseInstance();
        CPKEffectManager::releaseInstance();
        CPKPreferences::releaseInstance();
        CMBXResource::releaseInstance();
    }
    static void storeViewValue (const char* text)
    {
        // Call this before the GUI manager is created, as the tests expect the value to be taken
        // up at its start.
        CPKPreferences::instance()->getSectionElement ("View", true)->setAttribute ("AlwaysAmpEditPanelShown", text);
    }
    static bool ampAndCabinetSelectable()
    {
        auto* engine = CPKEffectManager::instance();
        const bool amp = engine->isModuleSelectable (3);
        // The two modules have to agree, so the one value returned speaks for both; a mismatch is
        // recorded but does not stop the test.
        EXPECT_EQ (engine->isModuleSelectable (4), amp);
        return amp;
    }
};

struct PanelListener : CPKGuiManagerListener
{
    int changes = 0;
    void ampEditPanelShownChanged (CPKGuiManager*) override { ++changes; }
};
} // namespace

TEST_F (CPKGuiManagerWithEngine, EngineFollowsTheAmpEditPanelSettingAtStart)
{
    // With both racks shown, Amp and Cabinet are reached through their own rack, not selected.
    struct Case
    {
        const char* stored;
        bool shown;
    };
    for (const auto& c : { Case { "1", true }, Case { "0", false }, Case { "true", true }, Case { "false", false } })
    {
        SCOPED_TRACE (c.stored);
        // The engine is first set to the opposite, so a start that never told it would fail: for
        // "1" it begins at false and has to end at true.
        CPKEffectManager::instance()->setAlwaysAmpEditPanelShown (! c.shown); // whatever the engine had
        storeViewValue (c.stored);
        CPKGuiManager::getInstance();
        EXPECT_EQ (CPKGuiManager::instance()->isAlwaysAmpEditPanelShown(), c.shown);
        EXPECT_EQ (ampAndCabinetSelectable(), ! c.shown);
        // The next round needs a new manager to read its own stored text; the engine is kept and
        // carries its state over.
        CPKGuiManager::releaseInstance();
    }
}

TEST_F (CPKGuiManagerWithEngine, EngineFollowsEveryToggleAndTheSettingIsSavedAsDigit)
{
    storeViewValue ("1");
    auto* gui = CPKGuiManager::getInstance();
    PanelListener listener;
    gui->addListener (&listener);
    EXPECT_FALSE (ampAndCabinetSelectable());

    gui->toggleAlwaysAmpEditPanelShown();
    EXPECT_FALSE (gui->isAlwaysAmpEditPanelShown());
    EXPECT_TRUE (ampAndCabinetSelectable());
    EXPECT_EQ (listener.changes, 1);

    gui->saveViewSettings();
    EXPECT_EQ (CPKPreferences::instance()->getSectionElement ("View", false)->getStringAttribute ("AlwaysAmpEditPanelShown"), "0");

    gui->toggleAlwaysAmpEditPanelShown();
    EXPECT_TRUE (gui->isAlwaysAmpEditPanelShown());
    EXPECT_FALSE (ampAndCabinetSelectable());
    EXPECT_EQ (listener.changes, 2);
    // The listener lives on this test's stack and the manager outlasts it until TearDown, so it
    // has to be taken off here.
    gui->removeListener (&listener);

    // The next start reads back what was saved.
    gui->toggleAlwaysAmpEditPanelShown();
    gui->saveViewSettings();
    CPKGuiManager::releaseInstance();
    // The saved value is "0" by now; setting the engine to true shows that the new manager, not
    // the old state, makes the modules selectable.
    CPKEffectManager::instance()->setAlwaysAmpEditPanelShown (true);
    CPKGuiManager::getInstance();
    EXPECT_TRUE (ampAndCabinetSelectable());
}

// A list with something dragged over it is framed in the manager's drag-hover colour: the frame's
// pixels are the list's own pixels with that colour laid over them, and the list inside the frame
// is untouched.
TEST_F (CPKGuiManagerWithEngine, AListsDragHoverFrameIsTheManagersColourOverTheList)
{
    const auto colour = CPKGuiManager::getInstance()->getDragHoverColour();
    EXPECT_EQ (colour.getARGB(), 0x1FC59B0Au);
    struct Rows : CPKTableListBoxModel
    {
        int getNumRows() override { return 20; }
        void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    } rows;
    CPKTableListBox table ("table", &rows);
    table.getHeader().addColumn ("Name", 1, 180);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xFF202020u));
    table.setSize (200, 120);
    table.updateContent();
    // Taken before the drag begins, as the reference for both the frame and the inside.
    const auto plain = table.createComponentSnapshot (table.getLocalBounds());
    const juce::StringArray files { "song.wav" };
    table.fileDragEnter (files, 10, 40);
    const auto framed = table.createComponentSnapshot (table.getLocalBounds());
    table.fileDragExit (files);

    // Blending may round differently in the drawing and in the expected colour, so each channel
    // may be off by one; alpha has to match exactly.
    auto near = [] (juce::Colour a, juce::Colour b) {
        return a.getAlpha() == b.getAlpha() && std::abs (a.getRed() - b.getRed()) <= 1
               && std::abs (a.getGreen() - b.getGreen()) <= 1 && std::abs (a.getBlue() - b.getBlue()) <= 1;
    };
    for (int y = 0; y < table.getHeight(); ++y)
        for (int x = 0; x < table.getWidth(); ++x)
        {
            // The frame is three pixels wide: in this 200 by 120 list, columns 0 to 2 and 197 to
            // 199, and rows 0 to 2 and 117 to 119.
            const bool inFrame = x < 3 || y < 3 || x >= table.getWidth() - 3 || y >= table.getHeight() - 3;
            const auto under = plain.getPixelAt (x, y);
            // The colour's alpha is 0x1F, 31 of 255, so over the grey 0x202020 red goes from 32 to
            // about 32 + (197 - 32) * 31 / 255 = 52.
            const auto expected = inFrame ? under.overlaidWith (colour) : under;
            const auto drawn = framed.getPixelAt (x, y);
            if (! near (drawn, expected))
            {
                ADD_FAILURE() << "at " << x << ", " << y << (inFrame ? " (frame)" : " (inside)") << ": " << drawn.toDisplayString (true)
                              << " instead of " << expected.toDisplayString (true);
                // Stops at the first wrong pixel, as a misplaced frame could otherwise report
                // thousands of the 24000.
                return;
            }
        }
}
