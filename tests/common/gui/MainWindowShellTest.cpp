#include "GuiShellFixture.h"

#include "common/audio/CPKAudioProcessor.h"
#include "common/gui/CPKAboutPane.h"
#include "common/panes/shell/CPKAlertPanes.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/panes/shell/CPKShellPanes.h"
#include "common/panes/effect/CPKFXPane.h"
#include "common/panes/shell/CPKPlayerStatusPane.h"
#include "common/gui/CPKSplashScreen.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKVersion.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKWidgetClock.h"
#include "tests/support/TestSupport.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/common/widgets/ScopedInterfaceLanguage.h"
#include "common/gui/CPKCommandManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cstdlib>
#include <string>

#include <map>
#include <optional>

namespace
{
// Pictures of the frame in three plain colours, so that a pixel tells which one shows there.
const juce::Colour mainFrameColour (0xff102030), bottomFrameColour (0xff405060), upperFrameColour (0xff708090);

juce::Image plain (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

struct MainShell : GuiShellFixture
{
    void SetUp() override
    {
        GuiShellFixture::SetUp();
        startGui();
        CPKAudioProcessor::getInstance();
        CPKAudioPlayerManager::getInstance();
        CPKCommandManager::getInstance();
        CPKMainPane::hooks().loadPicture = [] (const juce::String& name) {
            if (name == "PaneBack_MainFrame")
                return plain (970, 681, mainFrameColour);
            if (name == "PaneBack_BottomFrame")
                return plain (827, 41, bottomFrameColour);
            return plain (970, 133, upperFrameColour);
        };
    }
    void TearDown() override
    {
        overrideFirstMonitorHeight (std::nullopt);
        CPKCommandManager::releaseInstance();
        CPKAudioPlayerManager::releaseInstance();
        CPKAudioProcessor::releaseInstance();
        GuiShellFixture::TearDown();
    }

    // Saves the picture as a test artefact and reads its size back through ImageMagick.
    static juce::String saveAndIdentify (const juce::Image& image, const char* name)
    {
        const auto folder = plektra::test::binaryDir() / "artefacts" / "gui";
        std::filesystem::create_directories (folder);
        const juce::File file (juce::String ((folder / name).string()));
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        std::string size;
        EXPECT_EQ (plektra::test::runProgram ({ "identify", "-format", "%wx%h", file.getFullPathName().toStdString() }, &size), 0);
        return juce::String (size).trim();
    }
};
} // namespace

TEST_F (MainShell, MainPaneLaysOutItsPanesOverTheFramePictures)
{
    for (auto [monitorHeight, paneHeight] : { std::pair { 650, 681 }, { 649, 512 } })
    {
        SCOPED_TRACE (monitorHeight);
        overrideFirstMonitorHeight (monitorHeight);
        CPKAudioProcessor::instance()->processingEnabled = false;
        std::optional<CPKMainPane> shown;
        auto& pane = shown.emplace();
        EXPECT_EQ (pane.getWidth(), 970);
        EXPECT_EQ (pane.getHeight(), paneHeight);
        EXPECT_EQ (pane.getName(), "PKMainPane");
        // Laying out is what lets the processor make sound.
        EXPECT_TRUE (CPKAudioProcessor::instance()->processingEnabled.load());

        // Back to front: the five panes, the bar, the corner strip, eight hidden catalogs, the hidden shutter.
        const juce::StringArray expected { "PKFXPane", "PKSidePane", "PKPlayerPane", "PKSideBlankPane", "",
                                           "PKCornerLeftPane", "PKCatalogPane", "PKCatalogPane",
                                           "PKCatalogPane", "PKCatalogPane", "PKCatalogPane",
                                           "PKCatalogPane", "PKCatalogPane", "PKCatalogPane", "ShutterPane" };
        ASSERT_EQ (pane.getNumChildComponents(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
        {
            if (expected[i].isNotEmpty())
            {
                EXPECT_EQ (pane.getChildComponent (i)->getName(), expected[i]) << i;
            }
        }
        EXPECT_EQ (pane.getChildComponent (4), pane.getResizerBar());
        for (int i = 6; i < 15; ++i)
            EXPECT_FALSE (pane.getChildComponent (i)->isVisible()) << i;

        auto* gui = CPKGuiManager::instance();
        EXPECT_EQ (gui->fxHeaderHeight, 57);
        EXPECT_EQ (gui->transportPaneHeight, 69);
        EXPECT_EQ (gui->statusPaneHeight, 34);
        EXPECT_EQ (gui->mainPaneWidth, 970);
        auto* player = pane.getPlayerPane();
        EXPECT_EQ (pane.getFxPane()->getBottom(), player->getY());
        EXPECT_EQ (player->getBottom(), paneHeight);
        EXPECT_EQ (pane.getResizerBar()->getBounds(), juce::Rectangle<int> (145, player->getY(), 812, 8));
        EXPECT_EQ (player->getStatusPane()->getBounds().getHeight(), 34);

        const auto shot = pane.createComponentSnapshot (pane.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (saveAndIdentify (shot, paneHeight == 681 ? "main_pane.png" : "main_pane_small.png"),
                   paneHeight == 681 ? "970x681" : "970x512");
        // Between the effect section and the filler the frame shows: upper picture on top, the
        // main picture below it, the bottom picture along the lower edge.
        EXPECT_EQ (shot.getPixelAt (958, 20), upperFrameColour);
        EXPECT_EQ (shot.getPixelAt (958, 300), mainFrameColour);
        EXPECT_EQ (shot.getPixelAt (958, paneHeight - 10), bottomFrameColour);
        // The panes go before the managers, as the program's shutdown closes its window first.
        shown.reset();
        CPKGuiManager::releaseInstance();
        startGui();
    }
}

TEST_F (MainShell, CatalogsShowOneAtATimeOverTheTitleBar)
{
    CPKMainPane pane;
    pane.showCatalogPane (-1);
    EXPECT_FALSE (pane.isCatalogPaneShown());
    pane.closeCatalogPane(); // nothing recorded: nothing happens
    pane.showCatalogPane (2);
    pane.showCatalogPane (5);
    EXPECT_EQ (pane.getShownCatalog(), 5);
    EXPECT_TRUE (pane.getCatalogPane (2)->isVisible()); // stays beneath
    EXPECT_TRUE (pane.getCatalogPane (5)->isVisible());
    EXPECT_EQ (pane.getCatalogPane (5)->getBounds(), juce::Rectangle<int> (0, -CPKMainWindow::getTitleBarHeight(), 970, pane.getHeight() + CPKMainWindow::getTitleBarHeight()));
    pane.closeCatalogPane();
    EXPECT_FALSE (pane.isCatalogPaneShown());
    EXPECT_FALSE (pane.getCatalogPane (5)->isVisible());
}

TEST_F (MainShell, AnEffectSectionAtHeaderHeightStopsZoomBookkeeping)
{
    CPKMainPane pane;
    auto* gui = CPKGuiManager::instance();
    EXPECT_TRUE (gui->isPlayerZoomEnabled());
    gui->setPlayerZoomEnabled (false, true); // "Show only player region"
    EXPECT_EQ (pane.getFxPane()->getHeight(), 57);
    EXPECT_FALSE (gui->isPlayerZoomEnabled());
    const int fx = gui->FxPaneHeight;
    pane.setSize (970, 681); // later layouts leave the stored heights alone
    gui->tick();
    EXPECT_EQ (gui->FxPaneHeight, fx);
    EXPECT_FALSE (pane.isBarPlacementPending());
    gui->setPlayerZoomEnabled (true, true);
    EXPECT_GT (pane.getFxPane()->getHeight(), 57);
}

// Stored heights that do not add up to the pane (a layout without the menu bar, a window made taller
// and back) never squeeze the effect section over its routing view: it is whole, and so is what is
// stored for the next start.
TEST_F (MainShell, TheEffectSectionStaysWholeWhateverHeightsWereStored)
{
    auto* gui = CPKGuiManager::instance();
    for (bool ampPanel : { true, false })
    {
        if (gui->isAlwaysAmpEditPanelShown() != ampPanel)
            gui->toggleAlwaysAmpEditPanelShown();
        const int whole = ampPanel ? 432 : 334;
        for (auto [fx, player] : { std::pair { 432, 273 }, { 327, 378 }, { 246, 435 }, { whole, 681 - whole } })
        {
            SCOPED_TRACE (juce::String (ampPanel ? "both racks " : "one rack ") + juce::String (fx) + "/" + juce::String (player));
            gui->FxPaneHeight = fx;
            gui->PlayerPaneHeight = player;
            CPKMainPane pane;
            // As at a start: the stored view reaches the pane through the zoom news.
            gui->setPlayerZoomEnabled (true, true);
            for (int height : { 681, 900, 980, 681 })
            {
                pane.setSize (970, height);
                EXPECT_EQ (pane.getFxPane()->getHeight(), whole) << height;
                EXPECT_EQ (pane.getPlayerPane()->getY(), whole) << height;
                EXPECT_EQ (pane.getPlayerPane()->getBottom(), height);
            }
            EXPECT_EQ (gui->FxPaneHeight, whole);
            EXPECT_EQ (gui->PlayerPaneHeight, 681 - whole);
        }
    }
}

// The program's one resizer bar between the effect section and the player area: dragged near the
// header it folds the section, dragged back it makes it whole; the release re-lays the pane out.
TEST_F (MainShell, TheResizerBarFoldsAndUnfoldsTheEffectSection)
{
    CPKMainPane pane;
    auto* bar = dynamic_cast<CPKStretchableLayoutResizerBar*> (pane.getResizerBar());
    ASSERT_NE (bar, nullptr);
    auto* gui = CPKGuiManager::instance();
    auto event = [&] (int dy, bool dragged) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 4.0f + (float) dy },
                                 dragged ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, bar,
                                 bar, now, { 100.0f, 4.0f }, now, 1, dragged);
    };
    for (auto [dy, fx] : { std::pair { -300, 57 }, { 300, 432 }, { -60, 432 }, { -340, 57 } })
    {
        SCOPED_TRACE (dy);
        bar->mouseDown (event (0, false));
        bar->mouseDrag (event (dy, true));
        bar->mouseUp (event (dy, true));
        EXPECT_EQ (pane.getFxPane()->getHeight(), fx);
        EXPECT_EQ (pane.getPlayerPane()->getY(), fx);
        EXPECT_EQ (pane.getPlayerPane()->getBottom(), pane.getHeight());
        EXPECT_EQ (gui->isPlayerZoomEnabled(), fx != 57);
        EXPECT_TRUE (pane.isBarPlacementPending());
        gui->tick();
        EXPECT_EQ (pane.getResizerBar()->getY(), fx);
    }
}

TEST_F (MainShell, UploadResultsBecomeAlertsOnTheMessageThread)
{
    CPKMainPane pane;
    struct Case
    {
        int status;
        juce::MessageBoxIconType icon;
        const char* title;
    };
    const Case cases[] = {
        { 201, juce::MessageBoxIconType::InfoIcon, "AlertDialogWindow_ProgramUploadedOnPlektraNET_Title" },
        { 401, juce::MessageBoxIconType::WarningIcon, "AlertDialogWindow_PlektraNETUnauthorized_Title" },
        { 403, juce::MessageBoxIconType::WarningIcon, "AlertDialogWindow_PlektraNETConnectionProblem_Title" },
        { 400, juce::MessageBoxIconType::WarningIcon, "AlertDialogWindow_PlektraNETBadRequest_Title" },
    };
    for (const auto& c : cases)
    {
        std::thread worker ([&] { pane.uploadFinished (c.status); });
        worker.join();
        EXPECT_TRUE (dialogs.messages.empty()) << c.status; // not inside the worker's call
        pump();
        ASSERT_EQ (dialogs.messages.size(), 1u) << c.status;
        EXPECT_EQ (dialogs.messages[0].icon, c.icon);
        EXPECT_EQ (dialogs.messages[0].title, CMBXResource::instance()->getString (c.title));
        dialogs.messages.clear();
    }
    // Any other answer is a failure the user hears of.
    pane.uploadFinished (500);
    pump();
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_TRUE (dialogs.messages[0].message.contains ("500"));
}

TEST_F (MainShell, VisualEffectsWarningIsAskedOnceUnlessSwitchedOff)
{
    int shown = 0;
    CPKMainPane::hooks().showVisualFxAlert = [&] { ++shown; };
    for (auto [setting, warning, expected] : { std::tuple { 2, true, 0 }, { 0, true, 1 }, { 3, true, 1 }, { 1, false, 0 } })
    {
        shown = 0;
        CPKPreferences::instance()->setIntValue ("Confirmation", "Settings", "VisualFxSettingWarning", warning ? 1 : 0);
        CPKMainPane::hooks().visualEffectsSetting = [s = setting] { return s; };
        CPKMainPane pane;
        pump();
        EXPECT_EQ (shown, expected) << setting;
    }
}

TEST_F (MainShell, MainWindowCarriesTheMenuBarAndKeepsItsPlace)
{
    mainWindowExists = true;
    CPKPreferences::instance()->setStringValue ("Window", "Settings", "PosAndSize", "40 60 978 700");
    {
        CPKMainWindow window;
        EXPECT_TRUE (window.hasRestoredBounds());
        EXPECT_EQ (window.getPosition(), juce::Point<int> (40, 60));
        EXPECT_EQ (window.getName(), "Plektra");
        ASSERT_NE (window.getMenuBarComponent(), nullptr);
        EXPECT_NE (window.getMainPane(), nullptr);
        EXPECT_EQ (CPKMainWindow::getCurrent(), &window);
        // Every command of the table is registered, the hidden ones included.
        EXPECT_NE (CPKCommandManager::instance()->getApplicationCommandManager().getCommandForID (9091), nullptr);
        EXPECT_EQ (CPKCommandManager::instance()->getMenuForIndex (0, "File").getNumItems(), 13);
        window.setVisible (true);
        pump (100);
        const auto shot = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (saveAndIdentify (shot, "main_window.png"), juce::String (window.getWidth()) + "x" + juce::String (window.getHeight()));
        window.setTopLeftPosition (70, 90);
    }
    EXPECT_EQ (CPKMainWindow::getCurrent(), nullptr);
    EXPECT_TRUE (CPKPreferences::instance()->getStringValue ("Window", "Settings", "PosAndSize", {}).startsWith ("70 90 "));

    // A stored place on a display that is gone: the window wants centring.
    CPKPreferences::instance()->setStringValue ("Window", "Settings", "PosAndSize", "5000 4000 978 700");
    CPKMainWindow away;
    EXPECT_FALSE (away.hasRestoredBounds());
    EXPECT_GE (away.getWidth(), 970);
}

// Hints follow the main window: another window of the program that is active (the preferences, a
// floating panel) stops them as any other program's window does.
TEST_F (MainShell, HintsShowOnlyWhileTheMainWindowIsActive)
{
    mainWindowExists = true;
    auto& clock = CPKWidgetClock::get();
    {
        CPKMainWindow window;
        window.setVisible (true);
        juce::DocumentWindow other ("Preferences", juce::Colours::grey, 0, true);
        other.setBounds (1000, 600, 200, 100);
        other.setVisible (true);
        // The suite's GUI tests share one display, and another test's window can take the focus at
        // any moment: the window is brought to the front again until it is the active one and the
        // clock agrees with it at the same moment.
        auto activeAfter = [&] (juce::Component& w, bool mainActive) {
            return plektra::test::waitUntil ([&] {
                w.toFront (true);
                pump (20);
                return juce::TopLevelWindow::getActiveTopLevelWindow() == &w && clock.isMainWindowActive() == mainActive;
            });
        };
        EXPECT_TRUE (activeAfter (window, true)) << "the main window active, the clock says it is";
        EXPECT_TRUE (activeAfter (other, false)) << "another window of the program active, the clock says the main one is not";
        EXPECT_TRUE (activeAfter (window, true)) << "the main window active again";
    }
    EXPECT_FALSE (static_cast<bool> (clock.mainWindowActive)); // gone with the window
}

TEST_F (MainShell, StoredPlacesAreUsedOnlyOnAConnectedDisplay)
{
    juce::Array<juce::Rectangle<int>> displays;
    displays.add ({ 0, 0, 1280, 1024 });
    displays.add ({ 1280, 0, 1920, 1080 });
    struct Case
    {
        const char* stored;
        bool used;
    };
    for (const auto& c : { Case { "100 100 978 700", true }, Case { "fs 100 100 978 700", true }, Case { "1500 50 978 700", true },
                           Case { "-900 100 978 700", false }, Case { "100 2000 978 700", false }, Case { "DefaultBoundsWin", false },
                           Case { "", false }, Case { "1 2 3", false }, Case { "10 10 0 700", false } })
        EXPECT_EQ (CPKMainWindow::placeOnDisplays (c.stored, displays).has_value(), c.used) << c.stored;
}

TEST_F (MainShell, CommaAndFullStopMoveTheFocusAndOtherKeysGoToTheShortcuts)
{
    mainWindowExists = true;
    CPKMainWindow window;
    window.setVisible (true);
    juce::TextButton a ("a"), b ("b");
    auto* pane = window.getMainPane();
    for (auto* button : { &a, &b })
    {
        button->setWantsKeyboardFocus (true);
        pane->addAndMakeVisible (button);
    }
    a.setBounds (0, 0, 10, 10);
    b.setBounds (20, 0, 10, 10);
    pump (100);
    b.grabKeyboardFocus();
    if (! b.hasKeyboardFocus (false))
        GTEST_SKIP() << "the display gives no keyboard focus";
    EXPECT_TRUE (window.keyPressed (juce::KeyPress (','), nullptr));
    EXPECT_EQ (window.getFocusMoveOrigin(), &b);
    EXPECT_TRUE (window.wasFocusMovedBackwards());
    EXPECT_TRUE (a.hasKeyboardFocus (false));
    EXPECT_TRUE (window.keyPressed (juce::KeyPress ('.'), nullptr));
    EXPECT_FALSE (window.wasFocusMovedBackwards());
    EXPECT_TRUE (b.hasKeyboardFocus (false));
    // Ctrl+"," is no focus key.
    const auto origin = window.getFocusMoveOrigin();
    window.keyPressed (juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0), nullptr);
    EXPECT_EQ (window.getFocusMoveOrigin(), origin);
    pane->removeChildComponent (&a);
    pane->removeChildComponent (&b);
}

TEST_F (MainShell, TwoDisconnectionsAskOneQuestion)
{
    mainWindowExists = true;
    CPKMainWindow window;
    dialogs.okCancelAnswer = false;
    window.deviceRemoved (nullptr);
    window.deviceRemoved (nullptr);
    pump();
    // The second message arrives after the first question closed: it asks again, one at a time.
    EXPECT_EQ (dialogs.okCancelQuestions, 2);
    EXPECT_TRUE (window.isOnDesktop()); // "No" keeps the program running
}

TEST_F (MainShell, SplashAboutAndAlertPicturesAreSaved)
{
    CPKSplashScreen splash;
    splash.setSize (600, 400);
    splash.showMessage (juce::String::repeatedString ("Initialising the graphic engine ", 8));
    EXPECT_EQ (saveAndIdentify (splash.createComponentSnapshot (splash.getLocalBounds()), "splash.png"), "600x400");

    CPKAboutPane about;
    int closes = 0;
    about.closeRequested = [&] { ++closes; };
    for (int key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey, juce::KeyPress::spaceKey, (int) 'A' })
        EXPECT_FALSE (about.keyPressed (juce::KeyPress (key))); // never consumed
    EXPECT_EQ (closes, 3);
    EXPECT_EQ (about.getVersionLabel().getText(), getVersionText (false));
    EXPECT_EQ (saveAndIdentify (about.createComponentSnapshot (about.getLocalBounds()), "about.png"),
               juce::String (about.getWidth()) + "x" + juce::String (about.getHeight()));

    CPKVisualFxSettingAlertPane alert;
    EXPECT_EQ (alert.getWidth(), 512);
    alert.getDontAskToggle().setToggleState (true, juce::dontSendNotification);
    alert.buttonClicked (&alert.getDontAskToggle());
    EXPECT_EQ (CPKPreferences::instance()->getIntValue ("Confirmation", "Settings", "VisualFxSettingWarning", 1), 0);
    alert.getDontAskToggle().setToggleState (false, juce::dontSendNotification);
    alert.buttonClicked (&alert.getDontAskToggle());
    EXPECT_EQ (CPKPreferences::instance()->getIntValue ("Confirmation", "Settings", "VisualFxSettingWarning", 0), 1);
    EXPECT_EQ (saveAndIdentify (alert.createComponentSnapshot (alert.getLocalBounds()), "visual_fx_alert.png"),
               "512x" + juce::String (alert.getHeight()));

    CPKShutterPane shutter;
    EXPECT_EQ (shutter.getName(), "ShutterPane");
}

TEST_F (MainShell, TheLogoButtonOpensTheAboutBoxAndEscapeClosesIt)
{
    CPKMainPane pane;
    auto* side = dynamic_cast<CPKSidePane*> (pane.getChildComponent (1));
    ASSERT_NE (side, nullptr);
    side->showAboutPane();
    auto* about = side->getAboutPane();
    ASSERT_NE (about, nullptr);
    EXPECT_TRUE (about->isShowing() || ! pane.isShowing());
    EXPECT_EQ (pane.getNumChildComponents(), 16); // the cover over everything
    about->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_EQ (side->getAboutPane(), nullptr);
    EXPECT_EQ (pane.getNumChildComponents(), 15);
}

// The animations alert as drawn: its title and every line of its message in white on the pane (the
// last line is the command that switches the animations off, drawn whole), and the check box ticked
// by a click on it, which stores the answer at once and draws its tick.
TEST_F (MainShell, TheAnimationsAlertDrawsItsTextsAndItsCheckBoxStoresTheAnswer)
{
    CPKVisualFxSettingAlertPane alert;
    auto whiteRows = [] (const juce::Image& image, juce::Rectangle<int> box) {
        // Bands of rows holding white ink: one a line of text.
        std::vector<juce::Range<int>> bands;
        for (int y = box.getY(); y < box.getBottom(); ++y)
        {
            bool ink = false;
            for (int x = box.getX(); x < box.getRight() && ! ink; ++x)
                ink = image.getPixelAt (x, y).getBrightness() > 0.9f && image.getPixelAt (x, y).getSaturation() < 0.2f;
            if (ink && ! bands.empty() && bands.back().getEnd() == y)
                bands.back().setEnd (y + 1);
            else if (ink)
                bands.push_back ({ y, y + 1 });
        }
        return bands;
    };
    juce::Label *titleLabel = nullptr, *messageLabel = nullptr;
    for (auto* c : alert.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            (l->getName() == "LabelTitle" ? titleLabel : messageLabel) = l;
    ASSERT_NE (titleLabel, nullptr);
    ASSERT_NE (messageLabel, nullptr);
    EXPECT_TRUE (titleLabel->getText().contains ("Animations"));
    EXPECT_TRUE (messageLabel->getText().contains ("enable-animations false"));
    EXPECT_FALSE (messageLabel->getText().contains ("Control Panel"));

    const auto shot = alert.createComponentSnapshot (alert.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (saveAndIdentify (shot, "animations_alert.png"), "512x" + juce::String (alert.getHeight()));
    EXPECT_EQ (whiteRows (shot, titleLabel->getBounds()).size(), 1u);
    // The message's lines as the label lays them out, each drawn.
    juce::AttributedString laid;
    laid.append (messageLabel->getText(), messageLabel->getFont());
    laid.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (laid, (float) messageLabel->getWidth() - 10.0f);
    int linesWithText = 0;
    for (int i = 0; i < layout.getNumLines(); ++i)
        linesWithText += layout.getLine (i).runs.size() > 0 && layout.getLine (i).getLineBoundsX().getLength() > 1.0f;
    EXPECT_LE (layout.getHeight(), (float) messageLabel->getHeight());
    const auto drawn = whiteRows (shot, messageLabel->getBounds());
    EXPECT_GE ((int) drawn.size(), juce::jmin (linesWithText, 3)) << linesWithText;
    ASSERT_FALSE (drawn.empty());
    EXPECT_LT (drawn.back().getEnd(), messageLabel->getBottom());

    CPKPreferences::instance()->setIntValue ("Confirmation", "Settings", "VisualFxSettingWarning", 1);
    auto& box = alert.getDontAskToggle();
    const auto tickArea = box.getBounds().withWidth (box.getHeight());
    const auto before = alert.createComponentSnapshot (tickArea, true, 1.0f);
    box.triggerClick(); // as a click does: the state flips, then the listener hears of it
    pump();
    EXPECT_EQ (CPKPreferences::instance()->getIntValue ("Confirmation", "Settings", "VisualFxSettingWarning", 1), 0);
    const auto after = alert.createComponentSnapshot (tickArea, true, 1.0f);
    int changed = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            changed += after.getPixelAt (x, y) != before.getPixelAt (x, y);
    EXPECT_GT (changed, 10) << "no tick drawn";
}

// The animations alert takes its fonts from the font manager's language rule: 18-pixel bold titles
// for Japanese, French and German, 19 for the others; a 13.5-pixel message for Japanese, 13 for the
// others; the pane's height follows the message font (341 with 13 pixels, 347 with 13.5).
TEST_F (MainShell, TheAnimationsAlertsFontsFollowTheInterfaceLanguage)
{
    struct Case
    {
        const char* language;
        float title, message;
        int height;
    };
    for (const auto& c : { Case { "en", 19.0f, 13.0f, 341 }, Case { "es", 19.0f, 13.0f, 341 }, Case { "fr", 18.0f, 13.0f, 341 },
                           Case { "de", 18.0f, 13.0f, 341 }, Case { "ja", 18.0f, 13.5f, 347 } })
    {
        SCOPED_TRACE (c.language);
        const ScopedInterfaceLanguage interfaceLanguage (c.language);
        CPKVisualFxSettingAlertPane alert;
        std::map<juce::String, juce::Label*> labels;
        for (auto* child : alert.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                labels[l->getName()] = l;
        ASSERT_NE (labels["LabelTitle"], nullptr);
        ASSERT_NE (labels["LabelMessage"], nullptr);
        EXPECT_FLOAT_EQ (labels["LabelTitle"]->getFont().getHeight(), c.title);
        EXPECT_TRUE (labels["LabelTitle"]->getFont().isBold());
        EXPECT_FLOAT_EQ (labels["LabelMessage"]->getFont().getHeight(), c.message);
        EXPECT_FALSE (labels["LabelMessage"]->getFont().isBold());
        EXPECT_EQ (alert.getHeight(), c.height);
    }
}

// The animations alert as laid out with its 13-pixel message font: the message label takes the
// room of its lines (174 px, the text being wider than one line), and the link, the check box and
// the OK button stand under it, one after the other, each drawn in its own rows; the pane ends 20 px
// under the button.
TEST_F (MainShell, TheAnimationsAlertStacksItsLinkBoxAndButtonUnderTheMessage)
{
    CPKVisualFxSettingAlertPane alert;
    std::map<juce::String, juce::Component*> children;
    for (auto* c : alert.getChildren())
        children[c->getName()] = c;
    for (auto* name : { "LabelTitle", "LabelMessage", "Pop/Click Noise FAQ", "ToggleDontAsk", "ButtonOK" })
        ASSERT_NE (children[name], nullptr) << name;
    EXPECT_EQ (alert.getWidth(), 512);
    EXPECT_EQ (alert.getHeight(), 341);
    struct Row
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };
    for (const auto& r : { Row { "LabelTitle", { 48, 14, 448, 32 } }, Row { "LabelMessage", { 16, 60, 480, 174 } },
                           Row { "Pop/Click Noise FAQ", { 16, 234, 352, 24 } }, Row { "ToggleDontAsk", { 8, 273, 488, 24 } },
                           Row { "ButtonOK", { 384, 297, 112, 24 } } })
        EXPECT_EQ (children[r.name]->getBounds(), r.bounds) << r.name;

    // What is drawn: the pane with every child against the pane with one child hidden gives that
    // child's ink, which must lie in the child's own rows and below the one above it.
    const auto whole = drawntext::render (alert);
    drawntext::saveArtefact (whole, "gui", "animations_alert_layout.png");
    int above = children["LabelTitle"]->getBottom();
    for (auto* name : { "LabelMessage", "Pop/Click Noise FAQ", "ToggleDontAsk", "ButtonOK" })
    {
        SCOPED_TRACE (name);
        auto* c = children[name];
        c->setVisible (false);
        const auto without = drawntext::render (alert);
        c->setVisible (true);
        juce::Rectangle<int> ink;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                if (drawntext::differs (whole.getPixelAt (x, y), without.getPixelAt (x, y)))
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        ASSERT_FALSE (ink.isEmpty()) << "nothing drawn";
        EXPECT_TRUE (c->getBounds().contains (ink)) << ink.toString() << " outside " << c->getBounds().toString();
        EXPECT_GE (ink.getY(), above) << ink.toString();
        above = ink.getBottom();
    }
    EXPECT_LE (above + 20, alert.getHeight());
}

// Work that must not hold up the first picture (the update program's start) waits for the main
// window's first drawing, and runs after it, once.
TEST_F (MainShell, WorkAfterTheFirstDrawingWaitsForItAndRunsOnce)
{
    mainWindowExists = true;
    CPKMainWindow window;
    int runs = 0;
    bool drawnWhenRun = false;
    window.whenDrawn ([&] {
        ++runs;
        drawnWhenRun = window.hasBeenDrawn();
    });
    pump (100);
    EXPECT_EQ (runs, 0) << "ran before the window was shown";
    EXPECT_FALSE (window.hasBeenDrawn());
    window.setVisible (true);
    for (int i = 0; i < 100 && runs == 0; ++i)
        pump (50);
    EXPECT_EQ (runs, 1);
    EXPECT_TRUE (drawnWhenRun);
    window.repaint();
    pump (200);
    EXPECT_EQ (runs, 1);
    // Asked for once the window has been drawn, it runs at the next turn of the loop.
    window.whenDrawn ([&] { ++runs; });
    pump (50);
    EXPECT_EQ (runs, 2);
}

// The menus name their keys one way, the platform's ("Ctrl+M", "Space"), in the menu's language:
// each item is drawn by the program's look and feel and its key read back off the pixels.
TEST_F (MainShell, MenusNameTheirKeysThePlatformsWayInTheMenusLanguage)
{
    struct Case
    {
        int menu, command;
        const char* english;
        const char* german;
    };
    const Case cases[] = { { 1, 200, "Space", "Leertaste" }, { 2, 300, "E", "E" }, { 2, 301, "Ctrl+M", "Strg+M" },
                           { 0, 112, "Ctrl+Q", "Strg+Q" }, { 1, 209, "Ctrl+Left", "Strg+Links" } };
    for (const char* language : { "en", "de" })
    {
        SCOPED_TRACE (language);
        const ScopedInterfaceLanguage interfaceLanguage (language);
        {
            CPKLookAndFeel look;
            CPKMainWindow window;
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.command);
                auto menu = CPKCommandManager::instance()->getMenuForIndex (c.menu, {});
                const juce::PopupMenu::Item* found = nullptr;
                for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                    if (it.getItem().itemID == c.command)
                        found = &it.getItem();
                ASSERT_NE (found, nullptr);
                // drawn three times as large, as on a dense screen, so that the OCR reads small letters
                const int scale = 3;
                juce::Image image (juce::Image::RGB, 320 * scale, 24 * scale, true);
                {
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    look.drawPopupMenuBackground (g, 320, 24);
                    look.drawPopupMenuItem (g, { 0, 0, 320, 24 }, false, true, false, false, false, found->text,
                                            found->shortcutKeyDescription, nullptr, nullptr);
                }
                drawntext::saveArtefact (image, "gui", juce::String ("menu_key_") + language + "_" + juce::String (c.command) + ".png");
                const auto key = drawntext::readWords (image, juce::Rectangle<int> (236, 2, 80, 20) * scale, "menu-key", 3);
                EXPECT_EQ (key, juce::String (language) == "en" ? c.english : c.german);
            }
        }
    }
}
