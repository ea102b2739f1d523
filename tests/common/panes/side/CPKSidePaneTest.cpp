/*
 * Runs the side column of the GUI against the live engine and checks where its panes lie, which of
 * them show, and what its buttons, about box and tube display do. Each test builds a pane
 * directly, calls its handlers or changes engine state, and then reads back bounds, visibility,
 * pictures or pixels. The layout hangs on two pieces of shared state, the static compactLayout
 * hook and the viewed component held by the GUI manager, so tests that depend on them set both
 * before building a pane. The last test adds a second thread whose notices are left for the GUI
 * manager's tick to carry out.
 */
#include "SidePaneFixture.h"

#include "common/gui/CPKAboutPane.h"
#include "common/panes/side/CPKMetronomePane.h"
#include "common/panes/side/CPKMixerPane.h"
#include "common/panes/side/CPKPickupSelectorPane.h"
#include "common/panes/side/CPKSidePane.h"
#include "common/panes/side/CPKTubePane.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"
#include "platform/vst/AudioEffectX.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <thread>

namespace
{
struct SidePane : SidePaneFixture
{
    void TearDown() override
    {
        // The hook is static and outlives the test, so a lambda left in it would go on choosing
        // the layout for the next one.
        CPKSidePane::compactLayout = nullptr;
        SidePaneFixture::TearDown();
    }
    // A row of the picture read back by ImageMagick: "r,g,b" of each pixel in x 11..136.
    static juce::StringArray rowColours (const juce::File& png, int y)
    {
        std::string out;
        // Crops a strip 126 pixels wide and one high, starting at x 11 in row y, and has convert
        // print it as text, one line per pixel.
        plektra::test::runProgram ({ "convert", png.getFullPathName().toStdString(), "-crop",
                                     "126x1+11+" + std::to_string (y), "-depth", "8", "txt:-" },
                                   &out);
        juce::StringArray colours;
        // The heading line starts with # and is skipped. A pixel line such as "0,0: (128,128,128)
        // #808080" gives "808080", the six hex digits after its #. If convert prints nothing, the
        // list stays empty.
        for (auto line : juce::StringArray::fromLines (out))
            if (! line.startsWith ("#") && line.contains ("#"))
                colours.add (line.fromFirstOccurrenceOf ("#", false, false).substring (0, 6));
        return colours;
    }
};
} // namespace

TEST_F (SidePane, LaysOutItsPanesForEachHeightAndDrawsTheSeparator)
{
    const struct
    {
        // The step lies between 675 and 674: the tube pane goes, and the pickup pane, the
        // metronome pane and the separator all move up by 92 pixels, for example from 167 to 75.
        int height;
        bool compact;
        // Picks the one pane shown in the compact layout: 0 is the pickup selector, 1 the
        // metronome. The tall layout shows both.
        int viewed;
        bool tube, pickup, metronome, switches;
        // The two Y positions hold for a hidden pane as well. A separator of -1 means that none is
        // expected.
        int pickupY, metronomeY, separator;
    } rows[] = { { 681, false, 0, true, true, true, false, 167, 274, 262 },
                 { 675, false, 0, true, true, true, false, 167, 274, 262 },
                 { 674, false, 0, false, true, true, false, 75, 182, 170 },
                 { 512, true, 0, false, true, false, true, 103, 105, -1 },
                 { 512, true, 1, false, false, true, true, 103, 105, -1 } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.height) + (row.compact ? " compact" : "") + " view " + juce::String (row.viewed));
        // The flag is copied into the lambda because the hook stays set after this pass of the
        // loop is over.
        CPKSidePane::compactLayout = [compact = row.compact] { return compact; };
        guiManager->setViewedComponentOnSide (row.viewed);
        juce::Component host;
        host.setSize (970, row.height);
        CPKSidePane side (row.height);
        host.addAndMakeVisible (side);
        side.setBounds (0, 0, 146, row.height);
        EXPECT_EQ (side.getName(), "PKSidePane");
        EXPECT_EQ (side.getTubePane().isVisible(), row.tube);
        EXPECT_EQ (side.getPickupSelectorPane().isVisible(), row.pickup);
        EXPECT_EQ (side.getMetronomePane().isVisible(), row.metronome);
        EXPECT_EQ (side.getPickupButton().isVisible(), row.switches);
        EXPECT_EQ (side.getPickupSelectorPane().getY(), row.pickupY);
        EXPECT_EQ (side.getMetronomePane().getY(), row.metronomeY);
        // The mixer hangs from the bottom edge: at height 681 it starts at 426 and, being 260
        // high, runs 5 pixels past the pane.
        EXPECT_EQ (side.getMixerPane().getBounds(), juce::Rectangle<int> (1, row.height - 255, 144, 260));
        EXPECT_EQ (side.getTubePane().getBounds(), juce::Rectangle<int> (14, 71, 121, 87));
        EXPECT_EQ (side.getLogoButton().getBounds(), juce::Rectangle<int> (9, 11, 128, 48));
        if (row.compact)
        {
            // Row 1 of a switch button's picture marks the pane on show, row 0 the other one.
            EXPECT_EQ (side.getPickupButton().pictureRow, row.viewed == 0 ? 1 : 0);
            EXPECT_EQ (side.getMetronomeButton().pictureRow, row.viewed == 0 ? 0 : 1);
        }

        // The separator: three black rows at base + 99..101 with alpha 0x7F, 0xBF, 0xD6 over
        // the white background, read with ImageMagick.
        juce::Image shot (juce::Image::RGB, 146, row.height, true);
        {
            // The block ends the graphics context before the image is saved. Calling paint()
            // directly draws the pane's own background without its children, so no child can cover
            // the separator.
            juce::Graphics g (shot);
            g.fillAll (juce::Colours::white);
            side.paint (g);
        }
        const auto file = artefactFolder().getChildFile ("side_separator_" + juce::String (row.height) + ".png");
        savePng (shot, file.getFileName());
        // Without a separator the rows 170 to 172 are read instead, and they must still be plain
        // white.
        const int y0 = row.separator >= 0 ? row.separator : 170;
        for (auto [dy, alpha] : { std::pair { 0, 0x7F }, { 1, 0xBF }, { 2, 0xD6 } })
        {
            // Black at alpha a over white leaves 255 - a: 0x7F gives 128 or "80", 0xBF gives 64 or
            // "40", and 0xD6 gives 41 or "29".
            const auto grey = juce::String::toHexString (row.separator >= 0 ? 255 - juce::roundToInt (alpha * 255 / 255.0) : 255)
                                  .paddedLeft ('0', 2)
                                  .toUpperCase();
            const auto colours = rowColours (file, y0 + dy);
            // Stops here on a short list, since the loop below would pass over an empty one
            // without checking anything.
            ASSERT_EQ (colours.size(), 126) << "ImageMagick's convert is needed";
            // Only the first two hex digits, the red channel, are compared. The tolerance of 1
            // allows for rounding in the blend.
            for (auto& c : colours)
                EXPECT_NEAR (c.substring (0, 2).getHexValue32(), grey.getHexValue32(), 1) << c << " at row " << y0 + dy;
        }
    }
}

TEST_F (SidePane, CompactSwitchButtonsSwapThePanesAndStoreTheViewSetting)
{
    CPKSidePane::compactLayout = [] { return true; };
    guiManager->setViewedComponentOnSide (0);
    CPKSidePane side (512);
    EXPECT_TRUE (side.getPickupSelectorPane().isVisible());
    EXPECT_FALSE (side.getMetronomePane().isVisible());
    // The handler is called directly, so the swap has to be complete when it returns; no message
    // loop runs in between.
    side.buttonClicked (&side.getMetronomeButton());
    EXPECT_EQ (guiManager->getViewedComponentOnSide(), 1);
    EXPECT_FALSE (side.getPickupSelectorPane().isVisible());
    EXPECT_TRUE (side.getMetronomePane().isVisible());
    EXPECT_EQ (side.getMetronomePane().getY(), 105);
    // Pressing the button of the pane already on show keeps it: the two buttons select a view and
    // do not toggle it.
    side.buttonClicked (&side.getMetronomeButton());
    EXPECT_EQ (guiManager->getViewedComponentOnSide(), 1);
    side.buttonClicked (&side.getPickupButton());
    EXPECT_EQ (guiManager->getViewedComponentOnSide(), 0);
    EXPECT_TRUE (side.getPickupSelectorPane().isVisible());

    // Stored with the view settings.
    guiManager->saveViewSettings();
    // The default of -1 tells a missing attribute from a stored 0.
    EXPECT_EQ (CPKPreferences::instance()->getSectionElement ("View", true)->getIntAttribute ("ViewedComponentOnSide", -1), 0);
}

TEST_F (SidePane, TheAboutBoxOpensOverTheHostAndClosesOnceAndWithItsOpener)
{
    juce::Component host;
    host.setSize (970, 681);
    auto side = std::make_unique<CPKSidePane> (681);
    host.addAndMakeVisible (*side);
    side->buttonClicked (&side->getLogoButton());
    ASSERT_NE (side->getAboutPane(), nullptr);
    ASSERT_NE (side->getAboutCover(), nullptr);
    // The cover belongs to the host and not to the side pane, so it can span the whole window
    // instead of the narrow column.
    EXPECT_EQ (side->getAboutCover()->getParentComponent(), &host);
    EXPECT_EQ (side->getAboutCover()->getBounds(), host.getLocalBounds());
    side->buttonClicked (&side->getLogoButton()); // a second click does not stack a second box
    // Two children are the side pane and one cover; a second box would make three.
    EXPECT_EQ (host.getNumChildComponents(), 2);
    side->getAboutPane()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Messages are run before the checks, so that a close finished from the message loop counts as
    // well.
    pump();
    EXPECT_EQ (side->getAboutPane(), nullptr);
    EXPECT_EQ (host.getNumChildComponents(), 1);
    // Closing with no box open must do nothing, however often it is called.
    side->closeAboutPane();
    side->closeAboutPane();

    // Destroyed while the box is open: the box and its cover go with it.
    side->showAboutPane();
    EXPECT_EQ (host.getNumChildComponents(), 2);
    // The host outlives the side pane here, so a cover left behind would still be counted among
    // its children.
    side.reset();
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

using TubePane = SidePaneFixture;

TEST_F (TubePane, ShowsTheTubesOfEachAmpModelGlowingWithItsLevel)
{
    CPKTubePane tube;
    EXPECT_EQ (tube.getName(), "PKTubePane");
    EXPECT_EQ (tube.getBounds(), juce::Rectangle<int> (0, 0, 121, 87));
    auto* images = CPKImageManager::instance();
    // Bounded by both counts, so that every model selected exists in the engine and has an entry
    // in the pane's table.
    for (int model = 0; model < engine->getModelCount (3) && model < CPKTubePane::numAmpModels; ++model)
    {
        SCOPED_TRACE (model);
        engine->selectModel (model, 3, false, false, false, true, false);
        ASSERT_EQ (engine->getCurrentModel (3), model);
        (void) tube.createComponentSnapshot (tube.getLocalBounds());
        // Looked up after the snapshot above, whose drawing brings the pane's layers up to date
        // with the selected model.
        const auto [base, emission] = CPKTubePane::picturesFor (model);
        EXPECT_EQ (tube.getLayer (0), images->getImage (30, base));
        EXPECT_EQ (tube.getLayer (1), images->getImage (31, emission));
        // Two missing pictures would compare equal above, so the presence of the base is checked
        // separately.
        EXPECT_NE (tube.getLayer (0), nullptr);
        EXPECT_NE (tube.getLayer (2), nullptr);
    }
    EXPECT_STREQ (CPKTubePane::picturesFor (7).first, "TubeBase_6881_4Tubes");
    EXPECT_STREQ (CPKTubePane::picturesFor (19).first, "");

    // The glow is the amp's normalised parameter 1.
    auto* amp = engine->getEffect (0, 3, -1);
    ASSERT_NE (amp, nullptr);
    for (float level : { 0.0f, 1.0f })
    {
        // Maps the level onto the parameter's own range as min + level * (max - min), so 0 and 1
        // land on its two ends.
        engine->setParameterValue (0, 1, engine->getParameterMin (0, 1, 3, -1) + level * (engine->getParameterMax (0, 1, 3, -1) - engine->getParameterMin (0, 1, 3, -1)), 3, false);
        (void) tube.createComponentSnapshot (tube.getLocalBounds());
        // Close agreement is asked of the amp's own reading; the check against the level is
        // looser, as that value went through the range conversion.
        EXPECT_NEAR (tube.getEmissionLevel(), amp->getParameter (1), 1e-6f);
        EXPECT_NEAR (tube.getEmissionLevel(), level, 1e-3f);
    }
}

TEST_F (SidePane, EngineNoticesFromAnotherThreadOnlyRecordRequestsWhileTicksRun)
{
    juce::Component host;
    host.setSize (970, 681);
    CPKSidePane side (681);
    host.addAndMakeVisible (side);
    // Set before the worker starts, so the preference is not written while notices are arriving.
    CPKPreferences::instance()->setIntValue ("SieveHelper", "Settings", "InterlockDirectionAndPan", 1);
    std::atomic<bool> stop { false };
    std::atomic<long> notices { 0 };
    // The worker holds references to locals, so it must be joined before they go. Nothing before
    // join() may return early, because destroying a joinable std::thread terminates the program;
    // that is why no ASSERT stands in between.
    std::thread worker ([&] {
        while (! stop.load())
        {
            side.getMixerPane().sieveProgramChanged (engine);
            side.getMixerPane().sieveParameter4Changed (engine, 1.0);
            side.getMixerPane().knobModeChanged (guiManager);
            side.getMetronomePane().parameterChanged (engine, 3, 4, -1, 1.0, 1.0);
            side.getMetronomePane().metronomeSettingsChanged (engine);
            side.getTubePane().ampParameter1Changed (engine);
            side.getTubePane().modelChanged (engine, 3, 0);
            side.getPickupSelectorPane().pickupSelectorBypassed (engine);
            side.getPickupSelectorPane().pickupSelectorEnabled (engine);
            // Counts the nine calls above. More than 100 notices therefore means at least 12 full
            // rounds, 108 calls.
            notices += 9;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });
    // Ten seconds: long enough for a sanitizer run to meet the rarer interleavings.
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    int ticks = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        // The tick runs on the test's own thread, the one that built the components, while the
        // worker goes on posting.
        guiManager->tick();
        pump (5);
        ++ticks;
    }
    stop = true;
    worker.join();
    // One more tick after the join picks up requests posted since the loop's last one; without it
    // the pending counts below could be above 0.
    guiManager->tick();
    pump (20);
    EXPECT_GT (notices.load(), 100);
    EXPECT_GT (ticks, 10);
    EXPECT_EQ (side.getMixerPane().pendingRequests(), 0);
    EXPECT_EQ (side.getMetronomePane().pendingRequests(), 0);
    // The worker looks at stop only between rounds, so its last pickup notice is always the
    // enabling one, and the button must end on row 1.
    EXPECT_EQ (side.getPickupSelectorPane().getOnOffButton().pictureRow, 1);
}
