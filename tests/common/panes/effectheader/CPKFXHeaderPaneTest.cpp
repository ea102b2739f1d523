/*
 * Checks the header pane's row of controls: where they sit, when they are enabled or lit, what a
 * click does and how the captions are drawn in several languages. The tests build the header
 * through the fixture's makeHeader and drive it with clicks, direct notices and program edits.
 * Changes show at different moments: a Pedal or Audition click updates its button at once, notices
 * and edits wait for tick(), and queued messages wait for pump(). The audition manager, the key
 * handler and the widget clock are shared instances, so what a test sets on them outlives its
 * header.
 */
#include "HeaderFixture.h"

#include "common/app/CPKKeyEventTargets.h"
#include "common/gui/CPKAboutPane.h"

#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/widgets/ScopedInterfaceLanguage.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace
{
// What a test expects of one button: whether it is enabled, and which row of its picture it shows,
// 1 being lit and 0 unlit.
struct Lit
{
    bool enabled;
    int row;
};

using HeaderPane = HeaderFixture;

// The key handler's targets, none of which Ctrl+U touches.
struct NoTargets : CPKKeyEventTargets
{
    // These answers describe an empty session: no song, zero positions and lengths, no markers and
    // no open windows. The setters drop what they are given.
    bool hasNoSong() override { return true; }
    double getPosition() override { return 0.0; }
    double getLoopStart() override { return 0.0; }
    double getSongLength() override { return 0.0; }
    void setLoopStart (double) override {}
    void setLoopEnd (double) override {}
    void setLoopEnabled (bool) override {}
    void setRepeatMode (int) override {}
    void setPosition (double) override {}
    int mapMarkerIndexSkippingLoop (int n) override { return n; }
    // Returning false leaves the id and position arguments unwritten, so a caller may read them
    // only after true.
    bool getMarkerAt (int, juce::Uuid&, double&) override { return false; }
    int indexOfMarker (const juce::Uuid&) override { return -1; }
    void selectMarker (int, bool) override {}
    double getParameterValue (int, int, int) override { return 0.0; }
    void setParameterValue (int, int, double, int, bool) override {}
    bool isPickupSelectorBypassed() override { return false; }
    void enablePickupSelector (bool) override {}
    void bypassPickupSelector (bool) override {}
    bool isSieveBypassed() override { return false; }
    void enableSieve (bool) override {}
    void bypassSieve (bool) override {}
    const void* getPedalSettingsWindow() override { return nullptr; }
    const void* getMarkerListWindow() override { return nullptr; }
    const void* getSieveEditPane() override { return nullptr; }
    void clearPedalSettingsShowRequest() override {}
    void clearMarkerListShowRequest() override {}
    void setSieveEditPanelShown (bool) override {}
};
} // namespace

TEST_F (HeaderPane, BuildsTheRowAsLaidOut)
{
    makeHeader();
    EXPECT_EQ (header->getName(), "PKFXHeaderPane");
    EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (0, 0, 812, 57));
    EXPECT_EQ (guiManager->fxHeaderHeight, 57);
    EXPECT_FALSE (header->isOpaque());
    EXPECT_EQ (header->getProgramSelector()->getBounds(), juce::Rectangle<int> (12, 15, 326, 36));

    // One expected button: its pointer from the header beside the name, caption and bounds it must
    // have. The bounds are relative to the header.
    struct Row
    {
        CPKTextButton* button;
        const char* name;
        const char* text;
        juce::Rectangle<int> bounds;
    };
    // The order here is the creation order, since the loop below matches it with child indices.
    // Neighbours share one pixel column: Info spans x 380 to 446 and Pedal starts at 445. The two
    // small menu buttons start at 645 and end at 663, over the right 18 pixels of Snapshot and
    // Audition (575 + 88 = 663), so they have to come after those two to lie on top.
    const Row rows[] = {
        { header->plektraButton(), "ButtonPlektra", "", { 666, 20, 149, 25 } },
        { header->programUpButton(), "ButtonProgramUp", "", { 346, 14, 20, 20 } },
        { header->programDownButton(), "ButtonProgramDown", "", { 346, 34, 20, 20 } },
        { header->compareButton(), "ButtonCompare", "Compare", { 510, 14, 66, 19 } },
        { header->saveButton(), "ButtonSave", "Save", { 380, 32, 66, 19 } },
        { header->saveAsButton(), "ButtonSaveAs", "Save As", { 445, 32, 66, 19 } },
        { header->infoButton(), "ButtonInfo", "Info", { 380, 14, 66, 19 } },
        { header->snapshotButton(), "ButtonSnapshot", "Snapshot", { 575, 14, 88, 19 } },
        { header->uploadButton(), "ButtonUpload", "Upload", { 510, 32, 66, 19 } },
        { header->auditionButton(), "ButtonAudition", "Audition", { 575, 32, 88, 19 } },
        { header->pedalButton(), "ButtonMarker", "Pedal", { 445, 14, 66, 19 } },
        { header->auditionRiffsButton(), "ButtonAuditionRIffs", "", { 645, 32, 18, 19 } },
        { header->snapshotHistoryButton(), "ButtonSnapshotHistory", "", { 645, 14, 18, 19 } },
    };
    // Creation order is the z-order: the selector first, the snapshot menu button on top.
    ASSERT_EQ (header->getNumChildComponents(), 14);
    // The selector takes child index 0, which is why button i of the table is child i + 1.
    EXPECT_EQ (header->getChildComponent (0), header->getProgramSelector());
    for (size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE (rows[i].name);
        EXPECT_EQ (header->getChildComponent (static_cast<int> (i) + 1), rows[i].button);
        EXPECT_EQ (rows[i].button->getName(), rows[i].name);
        EXPECT_EQ (rows[i].button->getButtonText(), rows[i].text);
        EXPECT_EQ (rows[i].button->getBounds(), rows[i].bounds);
    }
    // Only the two program step buttons take the keyboard focus, in that order.
    EXPECT_TRUE (header->programUpButton()->getWantsKeyboardFocus());
    EXPECT_EQ (header->programUpButton()->getExplicitFocusOrder(), 1);
    EXPECT_EQ (header->programDownButton()->getExplicitFocusOrder(), 2);
    EXPECT_FALSE (header->compareButton()->getWantsKeyboardFocus());
    EXPECT_FALSE (header->getProgramSelector()->getWantsKeyboardFocus());
    EXPECT_EQ (header->programUpButton()->getHintText(), "Selects previous guitar program.");
    EXPECT_EQ (header->pedalButton()->getHintText(), "Opens the pedal settings screen.");
    EXPECT_EQ (header->getProgramSelector()->tooltipOffsetX, 10 - 325);
}

// The step buttons mark the keyboard focus in the one drag-hover colour the widgets' clock keeps,
// at half its alpha, whatever that colour is.
TEST_F (HeaderPane, StepButtonsMarkTheFocusInTheWidgetsDragHoverColour)
{
    auto& clock = CPKWidgetClock::get();
    // The clock is shared by the widgets, so its colour is kept here and put back at the end. The
    // checks between are EXPECTs, which carry on after a failure, so the colour is restored even
    // then.
    const auto kept = clock.dragHoverColour;
    clock.dragHoverColour = juce::Colour (0xFF1F6FA0u);
    makeHeader();
    for (auto* b : { header->programUpButton(), header->programDownButton() })
        EXPECT_EQ (b->getFocusOutlineColour(), juce::Colour (0xFF1F6FA0u).withAlpha (0.5f)) << b->getName();
    // The header goes before the old colour returns, so it lives wholly under the test colour.
    header.reset();
    clock.dragHoverColour = kept;
}

// The refresh over the states a program can be in: what is enabled, and which rows are lit.
TEST_F (HeaderPane, RefreshFollowsTheProgramAuditionAndPedalStates)
{
    // The six flags are the state to set up; the nine Lits after them are the expected buttons, in
    // the order in which the check calls below read them.
    struct Case
    {
        const char* name;
        bool online, comparing, edited, infoChanged, audition, pedal;
        Lit compare, save, saveAs, upload, info, audi, ped, up, snapshot;
    };
    // Two rows show which state wins. Online also sets edited, yet Compare and Save are expected
    // disabled, while Audition and Pedal are both lit. Info changed enables Save but not Compare,
    // because the settings themselves are as saved.
    const Case cases[] = {
        { "fresh", false, false, false, false, false, false, { false, 0 }, { false, 0 }, { true, 0 }, { true, 0 }, { true, 0 },
          { true, 0 }, { true, 0 }, { true, 0 }, { true, 0 } },
        { "edited", false, false, true, false, false, false, { true, 0 }, { true, 0 }, { true, 0 }, { true, 0 }, { true, 0 },
          { true, 0 }, { true, 0 }, { true, 0 }, { true, 0 } },
        { "info changed", false, false, false, true, false, false, { false, 0 }, { true, 0 }, { true, 0 }, { true, 0 },
          { true, 0 }, { true, 0 }, { true, 0 }, { true, 0 }, { true, 0 } },
        { "comparing", false, true, false, false, false, false, { true, 1 }, { false, 0 }, { false, 0 }, { false, 0 },
          { true, 0 }, { true, 0 }, { true, 0 }, { true, 0 }, { true, 0 } },
        { "audition and pedal", false, false, false, false, true, true, { false, 0 }, { false, 0 }, { true, 0 }, { true, 0 },
          { true, 0 }, { true, 1 }, { true, 1 }, { true, 0 }, { true, 0 } },
        // Online: only Info, Audition, Pedal and the riff menu; only Audition's row follows.
        { "online", true, false, true, false, true, true, { false, 0 }, { false, 0 }, { false, 0 }, { false, 0 }, { true, 0 },
          { true, 1 }, { true, 1 }, { false, 0 }, { false, 0 } },
    };
    makeHeader();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Applying the entry again clears what the last case wrote into the program's XML. Comment
        // and Place are set below but not removed, so without this the changed Comment of "info
        // changed" would still enable Save in "audition and pedal", which expects it disabled.
        applyEntry (headerfixture::setAProgram1);
        // Fetched after applyEntry in each round, since applying an entry may put another program
        // object in the chain.
        auto* p = program();
        // A set isSaved means the chain is showing the saved settings, the state a first click on
        // Compare brings about.
        p->isSaved = c.comparing;
        p->isEdited = c.edited;
        if (c.infoChanged)
            p->getXml()->setAttribute ("Comment", "changed");
        if (c.online)
            p->getXml()->setAttribute ("Place", "Online");
        // Both branches act, so a case that wants no audition also ends the one an earlier case
        // started.
        if (c.audition)
            CPKAuditionManager::instance()->startAudition();
        else
            CPKAuditionManager::instance()->stopAudition();
        guiManager->setPedalSettingsShown (c.pedal);
        // Called directly, so the result can be read without waiting for a tick.
        header->updateButtonStates();

        // The trace lasts for one call of the lambda; together with the case name above it, a
        // failure tells both the state and the button.
        auto check = [] (CPKTextButton* b, Lit want) {
            SCOPED_TRACE (b->getName());
            EXPECT_EQ (b->isEnabled(), want.enabled);
            EXPECT_EQ (b->getImageRow(), want.row);
        };
        check (header->compareButton(), c.compare);
        check (header->saveButton(), c.save);
        check (header->saveAsButton(), c.saveAs);
        check (header->uploadButton(), c.upload);
        check (header->infoButton(), c.info);
        check (header->auditionButton(), c.audi);
        check (header->pedalButton(), c.ped);
        check (header->programUpButton(), c.up);
        check (header->snapshotButton(), c.snapshot);
        EXPECT_TRUE (header->auditionRiffsButton()->isEnabled());
        EXPECT_TRUE (header->plektraButton()->isEnabled());
    }
    // The last case leaves the shared audition playing, so it is stopped here for the tests that
    // follow.
    CPKAuditionManager::instance()->stopAudition();
}

TEST_F (HeaderPane, WithoutAProgramOnlyPedalAuditionAndAboutStayEnabled)
{
    makeHeader();
    // Default inputs stand for having no program. They go straight to applyButtonStates, so the
    // fixture's chain need not be emptied first.
    CPKFXHeaderPane::ButtonInputs none;
    none.pedalShown = true;
    header->applyButtonStates (none);
    // The selector is child 0, so the buttons are children 1 to numButtons.
    for (int i = 0; i < CPKFXHeaderPane::numButtons; ++i)
    {
        auto* b = dynamic_cast<CPKTextButton*> (header->getChildComponent (i + 1));
        const bool expected = b == header->pedalButton() || b == header->auditionButton() || b == header->plektraButton();
        EXPECT_EQ (b->isEnabled(), expected) << b->getName();
    }
    // The pedal row follows its input even without a program; Audition stays unlit because its
    // input was left at the default.
    EXPECT_EQ (header->pedalButton()->getImageRow(), 1);
    EXPECT_EQ (header->auditionButton()->getImageRow(), 0);
}

TEST_F (HeaderPane, NoticesBetweenTwoTicksGiveOneRefresh)
{
    makeHeader();
    // Flushes whatever refresh building the header left pending, so the count taken next is a
    // settled base.
    tick();
    const int before = header->getRefreshCount();

    // A marker's effect changer notifies from its own thread.
    auto* selector = header->getProgramSelector();
    // The header gets 2000 notices and the selector 1000, all from a thread other than the message
    // thread.
    std::thread changer ([this, selector] {
        for (int i = 0; i < 1000; ++i)
        {
            header->guitarProgramEdited (engine);
            header->programInfoChanged (engine);
            selector->guitarProgramEdited (engine);
        }
    });
    // Joined before counting: by then every notice has been given, and the count must still stand
    // where it was, because a notice only asks for a refresh and the tick carries it out.
    changer.join();
    EXPECT_EQ (header->getRefreshCount(), before);
    tick();
    // All 2000 notices collapse into one refresh, and the tick after it, with nothing new to show,
    // adds none.
    EXPECT_EQ (header->getRefreshCount(), before + 1);
    tick();
    EXPECT_EQ (header->getRefreshCount(), before + 1);
    // The selector's notices became messages, read on this thread.
    pump();
    EXPECT_EQ (selector->getLastStatusText(), "Editing...");

    // An edit on the message thread: enabled after the next tick.
    editLevel (level() + 3.0);
    // The edit has already happened, but the button keeps its old state until the tick.
    EXPECT_FALSE (header->compareButton()->isEnabled());
    tick();
    EXPECT_TRUE (header->compareButton()->isEnabled());
    EXPECT_TRUE (header->saveButton()->isEnabled());
}

TEST_F (HeaderPane, PedalFollowsItsRequestAndTwoClicksInOneTickChangeNothing)
{
    makeHeader();
    // The first click shows at once, without a tick. The second takes the request back before any
    // tick has run, so the tick finds the settings closed, as they were at the start.
    header->buttonClicked (header->pedalButton());
    EXPECT_TRUE (guiManager->isPedalSettingsShown());
    EXPECT_EQ (header->pedalButton()->getImageRow(), 1);
    header->buttonClicked (header->pedalButton());
    tick();
    EXPECT_FALSE (guiManager->isPedalSettingsShown());
    EXPECT_EQ (header->pedalButton()->getImageRow(), 0);

    // Changed elsewhere (a modal window suspends it): the button follows on the next ticks.
    guiManager->setPedalSettingsShown (true);
    // The notice is given by hand here, and the tick after it brings the button into line.
    header->pedalSettingsShownChanged (guiManager); // what the tick says once it has shown the window
    tick();
    EXPECT_EQ (header->pedalButton()->getImageRow(), 1);
    EXPECT_EQ (header->pedalButton()->getHintText(), "Opens the pedal settings screen.");
    guiManager->setPedalSettingsShown (false);
}

TEST_F (HeaderPane, AuditionClickFollowsThePlayerNotTheButton)
{
    makeHeader();
    auto* audition = CPKAuditionManager::instance();
    header->buttonClicked (header->auditionButton());
    EXPECT_TRUE (audition->isPlaying());
    EXPECT_EQ (header->auditionButton()->getImageRow(), 1);

    // Playing, the button not yet refreshed: the click stops the riff.
    audition->stopAudition();
    audition->startAudition();
    // Puts button and player at odds: the riff plays while the button looks unlit. A click that
    // went by the button's row would start the audition instead of stopping it, and the next check
    // would fail.
    header->auditionButton()->setImageRow (0);
    header->buttonClicked (header->auditionButton());
    EXPECT_FALSE (audition->isPlaying());
    EXPECT_EQ (header->auditionButton()->getImageRow(), 0);
}

TEST_F (HeaderPane, CtrlUUploadsEvenWhileTheUploadButtonIsDisabled)
{
    makeHeader();
    int shown = 0;
    // Counts the item windows that would open. It has to stay at 0, since a cancelled login must
    // end the upload before any such window.
    CPKFXHeaderPane::hooks().showItemInfo = [&] (CPKLibData*, int) { ++shown; };
    auto* keys = CPKKeyEventHandler::instance();

    // Not logged in: the login question comes, and Cancel ends the upload with its button unlit.
    bool asked = false;
    // Set up before the key press, because the question is asked and answered before the press
    // returns: asked is checked with no pump between.
    auto answer1 = answerNextModal ([&] (juce::Component& modal) {
        asked = true;
        modal.exitModalState (3);
    });
    // What the key handler does on Ctrl+U.
    keys->setTargets (std::make_shared<NoTargets>());
    // The expected true means that the handler took the key.
    auto pressCtrlU = [keys] { EXPECT_TRUE (keys->handleKeyPress ({ 'U', false, true, false }, nullptr)); };
    pressCtrlU();
    EXPECT_TRUE (asked);
    EXPECT_EQ (shown, 0);
    EXPECT_EQ (header->uploadButton()->getImageRow(), 0);

    // While comparing the button is disabled: the shortcut still starts the upload.
    editLevel (level() + 2.0);
    // Comparing needs an edit to set aside, hence the edit just before. The click then disables
    // Upload, as in the "comparing" case of the refresh test.
    header->buttonClicked (header->compareButton());
    ASSERT_FALSE (header->uploadButton()->isEnabled());
    asked = false;
    auto answer2 = answerNextModal ([&] (juce::Component& modal) {
        asked = true;
        modal.exitModalState (3);
    });
    pressCtrlU();
    pump (50);
    EXPECT_TRUE (asked);
    EXPECT_EQ (shown, 0);
    // Closes a dialog that may still be open, so that none outlives the test, and the pump after
    // it lets the closing finish.
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState (0);
    pump (30);
}

TEST_F (HeaderPane, WindowCommandsLightTheirButtonWhileTheWindowIsOpen)
{
    makeHeader();
    std::vector<int> modes;
    // Runs in place of the window, inside the button's click, which is the one moment when the
    // button must be lit. Mode 1 is Save As and mode 0 is Info; after the clicks both rows are
    // back at 0.
    CPKFXHeaderPane::hooks().showItemInfo = [&] (CPKLibData* p, int mode) {
        EXPECT_EQ (p, program());
        EXPECT_EQ (mode == 1 ? header->saveAsButton()->getImageRow() : header->infoButton()->getImageRow(), 1);
        modes.push_back (mode);
    };
    header->buttonClicked (header->infoButton());
    header->buttonClicked (header->saveAsButton());
    EXPECT_EQ (modes, (std::vector<int> { 0, 1 }));
    EXPECT_EQ (header->infoButton()->getImageRow(), 0);
    EXPECT_EQ (header->saveAsButton()->getImageRow(), 0);
}

TEST_F (HeaderPane, AboutBoxOpensOverTheWindowAndClosesOnEscape)
{
    juce::Component window;
    window.setSize (970, 681);
    makeHeader();
    // Adding by reference leaves the ownership with the fixture, so header.reset() below still
    // destroys the header and takes it out of the window.
    window.addAndMakeVisible (*header);
    header->buttonClicked (header->plektraButton());
    auto* about = header->getAboutPane();
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (window.getNumChildComponents(), 2); // the header and the cover over everything
    about->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The box is looked for again only after the queued messages have run, as closing need not be
    // complete when keyPressed returns.
    pump (50);
    EXPECT_EQ (header->getAboutPane(), nullptr);
    EXPECT_EQ (window.getNumChildComponents(), 1);
    header->closeAboutWindow(); // nothing open: nothing happens
    header->closeAboutWindow();

    // Destroyed while the box is open: the box and its cover go first.
    header->buttonClicked (header->plektraButton());
    EXPECT_EQ (window.getNumChildComponents(), 2);
    // Both children must go: the cover belongs to the window's child list, not the header's, so
    // the header has to remove it while being destroyed.
    header.reset();
    EXPECT_EQ (window.getNumChildComponents(), 0);
}

// The header's captions come from the interface language's string table: in German the buttons read
// German, drawn where the English was.
TEST_F (HeaderPane, CaptionsAreInTheInterfaceLanguage)
{
    // Paints the button alone into a transparent image of its own size, so two renderings can be
    // compared pixel by pixel.
    auto render = [this] (CPKTextButton* b)
    {
        juce::Image img (juce::Image::ARGB, b->getWidth(), b->getHeight(), true);
        juce::Graphics g (img);
        b->paintEntireComponent (g, true);
        return img;
    };
    // Optional, so that German can begin halfway through the test and end before it does; until
    // emplace the run's own language holds.
    std::optional<ScopedInterfaceLanguage> interfaceLanguage;

    makeHeader();
    const juce::StringArray english { header->saveAsButton()->getButtonText(), header->compareButton()->getButtonText(),
                                      header->auditionButton()->getButtonText() };
    EXPECT_EQ (english, juce::StringArray ({ "Save As", "Compare", "Audition" }));
    const auto englishPixels = render (header->saveAsButton());
    // The English header is destroyed and a new one built after the switch, so its captions are
    // looked up in German.
    header.reset();

    interfaceLanguage.emplace ("de");
    const juce::StringArray keys { "Common_Action_SaveAs", "Common_Action_Compare", "Common_Action_Audition" };
    makeHeader();
    const juce::StringArray german { header->saveAsButton()->getButtonText(), header->compareButton()->getButtonText(),
                                     header->auditionButton()->getButtonText() };
    for (int i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ (german[i], CMBXResource::instance()->getString (keys[i]));
        // Matching the table is not enough: an entry that read the same as the English would pass
        // the check above.
        EXPECT_NE (german[i], english[i]);
    }
    const auto germanPixels = render (header->saveAsButton());
    header.reset();
    interfaceLanguage.reset();

    // Counts the positions where the two pictures differ, each adding 1. Equal texts would not
    // prove what is painted, so this looks at the drawing itself.
    int differing = 0;
    for (int y = 0; y < englishPixels.getHeight(); ++y)
        for (int x = 0; x < englishPixels.getWidth(); ++x)
            differing += englishPixels.getPixelAt (x, y) != germanPixels.getPixelAt (x, y);
    EXPECT_GT (differing, 20) << "the German caption is drawn, not the English one";
}

// Every caption of the header stands whole in every language: what the caption adds to its
// button's picture lies inside the part of the button that shows (the snapshot and audition
// buttons lie under their menu buttons from x 70 on), clear of its left edge, and is as wide as
// the caption's text in the button's font, narrowed at most as far as the button lets it (70 %).
TEST_F (HeaderPane, EveryCaptionStandsWholeInEveryLanguage)
{
    // Siblings are not painted, so the menu button that covers part of Snapshot or Audition is
    // missing from the picture. The limit for those two is therefore set by hand below.
    auto render = [] (CPKTextButton* b) {
        juce::Image img (juce::Image::ARGB, b->getWidth(), b->getHeight(), true);
        juce::Graphics g (img);
        b->paintEntireComponent (g, true);
        return img;
    };
    // The header's pictures are loaded in the language the run started in, before it changes.
    makeHeader();
    header.reset();
    for (const char* language : { "en", "de", "fr", "es", "ja" })
    {
        SCOPED_TRACE (language);
        ScopedInterfaceLanguage interfaceLanguage (language);
        makeHeader();
        for (auto* b : { header->compareButton(), header->saveButton(), header->saveAsButton(), header->infoButton(),
                         header->snapshotButton(), header->uploadButton(), header->auditionButton(), header->pedalButton() })
        {
            const auto caption = b->getButtonText();
            SCOPED_TRACE (b->getName() + " \"" + caption + "\"");
            ASSERT_TRUE (caption.isNotEmpty());
            const auto shown = render (b);
            // Drawing the same button with no text gives its bare picture, and the pixels that
            // differ from it are the caption. The text is put back straight afterwards.
            b->setButtonText ({});
            const auto bare = render (b);
            b->setButtonText (caption);
            // Starts as an empty span. If nothing differs on a button 66 wide, left stays 66 and
            // right -1, which passes both edge checks, but the width comes to -66 and fails the
            // last one.
            int left = b->getWidth(), right = -1;
            for (int y = 0; y < shown.getHeight(); ++y)
                for (int x = 0; x < shown.getWidth(); ++x)
                    if (shown.getPixelAt (x, y) != bare.getPixelAt (x, y))
                        left = juce::jmin (left, x), right = juce::jmax (right, x);
            // The menu buttons begin at x 645 and the buttons beneath them at 575, which leaves 70
            // pixels showing.
            const int showing = b == header->snapshotButton() || b == header->auditionButton() ? 70 : b->getWidth();
            const float natural = b->getFont().getStringWidthFloat (caption);
            EXPECT_GT (left, 0) << "cut at the left edge";
            // The last showing column must stay free too: with 70 showing, the caption may reach
            // column 68 at most.
            EXPECT_LT (right, showing - 1) << "under the edge of what shows";
            // Two pixels are allowed for rounding and soft edges. A caption naturally 60 wide must
            // cover at least 0.7 * 60 - 2 = 40 pixels, so one that was cut short falls below.
            EXPECT_GE (right - left + 1, 0.7f * natural - 2.0f) << "not the whole text";
        }
        // Destroyed while its language is still set; the language guard ends with this round of
        // the loop.
        header.reset();
    }
}
