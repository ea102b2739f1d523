/*
 * Chooses which of three layers fills the display and turns the loop buttons into player calls.
 * Player notifications may come on any thread, so they only store the view mode in an atomic and
 * request a deferred update. That update runs resized, which places the fixed controls and ends in
 * updateChildVisibility, where song, record state and view mode decide what shows. A click on the
 * view switch takes the same path at once, without waiting for a tick.
 */
#include "common/panes/player/CPKPlayerDisplayPane.h"

#include "common/panes/player/CPKPlayerDisplayLevelMeterPane.h"
#include "common/panes/player/CPKPlayerDisplaySongInfoPane.h"
#include "common/panes/player/CPKPlayerPaneText.h"
#include "common/panes/player/CPKTransportDisplay.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKGeneralImageComponent.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

CPKPlayerDisplayPane::CPKPlayerDisplayPane()
    : juce::Component ("PlayerDisplayPane"),
      guiManager (CPKGuiManager::instance()),
      player (CPKAudioPlayerManager::instance())
{
    auto makeButton = [this] (const char* name) {
        auto b = std::make_unique<CPKTextButton> (name, juce::String());
        addAndMakeVisible (*b);
        b->setButtonText ({});
        b->setConnectedEdges (15);
        b->addListener (this);
        return b;
    };
    buttonToLevelMeter = makeButton ("ButtonToLevelMeter");
    buttonLoopInA = makeButton ("ButtonLoopInA");
    buttonLoopOutB = makeButton ("ButtonLoopOutB");
    songInfoPane = std::make_unique<CPKPlayerDisplaySongInfoPane>();
    addAndMakeVisible (*songInfoPane);
    buttonLoopReset = makeButton ("ButtonLoopReset");
    buttonLoopReset->setTextColour (0xFF222222);
    // The order matters from here on: setSize calls resized, which needs the views and the cover
    // built by setupChildren, and the listeners are added last so that a notification finds a
    // finished pane.
    setupChildren();
    setSize (378, 56);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (player != nullptr)
        player->addListener (this);
}

CPKPlayerDisplayPane::~CPKPlayerDisplayPane()
{
    // Both registrations end before the members go, so neither manager is left holding a pointer
    // to a destroyed pane.
    if (player != nullptr)
        player->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
}

// The null tests let this run again without rebuilding the views or the cover, while images, hints
// and focus settings are applied anew each time.
void CPKPlayerDisplayPane::setupChildren()
{
    using namespace CPKPlayerPaneText;
    if (transportDisplay == nullptr)
        transportDisplay = std::make_unique<CPKTransportDisplay>();
    if (levelMeterPane == nullptr)
        levelMeterPane = std::make_unique<CPKPlayerDisplayLevelMeterPane>();
    addAndMakeVisible (*transportDisplay);
    addAndMakeVisible (*levelMeterPane);
    buttonToLevelMeter->setButtonImage (image (29, "Button_ToLevelMeter"), 1);
    buttonLoopInA->setButtonImage (image (29, "Button_LoopInA"), 1);
    buttonLoopOutB->setButtonImage (image (29, "Button_LoopOutB"), 1);
    buttonLoopReset->setButtonImage (image (29, "Button_LoopReset"), 1);
    buttonLoopInA->setHintText (text ("Hint_PlayerDisplay_LoopInAButton"));
    buttonLoopOutB->setHintText (text ("Hint_PlayerDisplay_LoopOutBButton"));
    buttonLoopReset->setHintText (text ("Hint_PlayerDisplay_LoopInAAndOutBResetButton"));
    buttonLoopInA->setTooltip ({});
    buttonLoopOutB->setTooltip ({});
    for (auto* b : { buttonToLevelMeter.get(), buttonLoopInA.get(), buttonLoopOutB.get(), buttonLoopReset.get() })
        refuseFocus (*b);
    if (cover == nullptr)
    {
        // The cover gets a raw pointer to the picture, or null when it can't be loaded. coverImage
        // is declared before cover, so it is destroyed after it.
        if (auto* resources = CMBXResource::instance())
        {
            auto picture = resources->loadImage ("DisplayCover", "png");
            if (picture.isValid())
                coverImage = std::make_unique<juce::Image> (picture);
        }
        cover = std::make_unique<CPKGeneralImageComponent> (coverImage.get());
        addAndMakeVisible (*cover);
        cover->toFront (false);
        cover->setVisible (false);
    }
}

void CPKPlayerDisplayPane::resized()
{
    const int w = getWidth(), h = getHeight();
    buttonToLevelMeter->setBounds (7, 7, 12, 12);
    buttonLoopInA->setBounds (316, 7, 20, 12);
    buttonLoopOutB->setBounds (338, 7, 19, 12);
    // The strip takes about two thirds of the width and sits 5 pixels left of centre: at 378 wide
    // it is 256 wide and starts at 189 - 128 - 5 = 56.
    const int infoWidth = juce::roundToInt ((float) w * 0.6773f);
    songInfoPane->setBounds (w / 2 - infoWidth / 2 - 5, 10, infoWidth, 15);
    buttonLoopReset->setBounds (359, 6, 12, 12);
    cover->setBounds (0, 2, w, h);
    updateChildVisibility();
}

// A missing player counts as no song, which leads the layout to the cover and makes the loop
// buttons do nothing.
bool CPKPlayerDisplayPane::hasSong() const { return player != nullptr && ! player->getCurrentSongId().isNull(); }

void CPKPlayerDisplayPane::updateChildVisibility()
{
    const auto whole = getLocalBounds();
    const int recordState = player != nullptr ? player->getRecordState() : 0;
    if (hasSong())
    {
        // Both views go behind the buttons and the song strip. The meter pane needs this most,
        // since a recording without a song brings it to the front, where it would otherwise stay
        // over the controls.
        transportDisplay->toBack();
        transportDisplay->setBounds (whole);
        levelMeterPane->toBack();
        levelMeterPane->setBounds (whole);
        CPKPlayerPaneText::setShown (*buttonToLevelMeter, true);
        CPKPlayerPaneText::setShown (*songInfoPane, true);
        // While the recorder is armed the cover keeps what it showed.
        if (recordState != 1)
            CPKPlayerPaneText::setShown (*cover, false);
        const bool transport = getViewMode() == transportView;
        CPKPlayerPaneText::setShown (*transportDisplay, transport);
        CPKPlayerPaneText::setShown (*levelMeterPane, ! transport);
        for (auto* b : { buttonLoopInA.get(), buttonLoopOutB.get(), buttonLoopReset.get() })
            CPKPlayerPaneText::setShown (*b, transport);
        return;
    }
    for (auto* c : std::initializer_list<juce::Component*> { buttonToLevelMeter.get(), buttonLoopInA.get(), buttonLoopOutB.get(),
                                                              buttonLoopReset.get(), songInfoPane.get() })
        CPKPlayerPaneText::setShown (*c, false);
    if (recordState == 1 || recordState == 2)
    {
        // A recording without a song shows its input levels over the whole display.
        CPKPlayerPaneText::setShown (*cover, false);
        levelMeterPane->toFront (false);
        levelMeterPane->setBounds (whole);
        CPKPlayerPaneText::setShown (*levelMeterPane, true);
        return;
    }
    CPKPlayerPaneText::setShown (*transportDisplay, false);
    CPKPlayerPaneText::setShown (*levelMeterPane, false);
    CPKPlayerPaneText::setShown (*cover, true);
}

// Calls resized directly because the pane's size has not changed, so setting the same bounds would
// not trigger a new layout. The argument is not used.
void CPKPlayerDisplayPane::deferredUpdate (int)
{
    repaint();
    resized();
}

void CPKPlayerDisplayPane::buttonClicked (juce::Button* b)
{
    if (b == buttonToLevelMeter.get())
    {
        setViewMode (getViewMode() == transportView ? levelMeterView : transportView);
        resized();
        return;
    }
    // The view switch above works without a song; the loop buttons need one, since they read its
    // position or length.
    if (player == nullptr || ! hasSong())
        return;
    if (b == buttonLoopInA.get())
    {
        player->setLoopStart (player->getPosition());
        player->setLoopEnabled (true);
        player->setRepeatMode (2);
    }
    else if (b == buttonLoopOutB.get())
    {
        // One change for the player's thread: it sees only the jump back to A, not a seek in place
        // on the way, which would empty the read-ahead it keeps playing from.
        CMBXScopedLock guard (CPKAudioPlayerManager::getClassLock());
        // The end must be read before the jump moves the position. With A at 10 and the button
        // pressed at 25, the loop becomes 10 to 25 and playback goes back to 10.
        player->setLoopEnd (player->getPosition());
        player->setLoopEnabled (true);
        player->setRepeatMode (2);
        player->setPosition (player->getLoopStart());
    }
    else if (b == buttonLoopReset.get())
    {
        // Reset does not switch looping off: it widens the loop to the whole song and leaves it
        // enabled in the same repeat mode as the other two buttons.
        const double length = player->getSongLength();
        player->setLoopStart (0.0);
        player->setLoopEnd (length);
        player->setLoopEnabled (true);
        player->setRepeatMode (2);
    }
}

void CPKPlayerDisplayPane::songUnloaded (CPKAudioPlayerManager*)
{
    // The mode is stored before the update is requested, so the layout that serves the request
    // reads the new value.
    setViewMode (transportView);
    requestDeferredUpdate (0);
}

void CPKPlayerDisplayPane::playStateChanged (CPKAudioPlayerManager* p, int state)
{
    // The return to the time view is skipped while the record state is not 0, so that starting
    // playback does not take the meters away from a recording.
    if (state == 3 && p->getRecordState() == 0)
        setViewMode (transportView);
    if (state == 0 || state == 2 || state == 3)
        requestDeferredUpdate (0);
}

void CPKPlayerDisplayPane::recordStateChanged (CPKAudioPlayerManager* p, int state)
{
    // The mode set here matters only with a song loaded; without one, states 1 and 2 show the
    // meters whatever the mode says.
    if (state == 1)
        setViewMode (levelMeterView);
    else if (state == 2)
        setViewMode (transportView);
    else if (state == 0)
    {
        // In any other play state the current view is kept, though the layout is still redone
        // because the record state has changed.
        if (p->getPlayState() == 2 || p->getPlayState() == 3)
            setViewMode (transportView);
    }
    else
        return;
    requestDeferredUpdate (0);
}
