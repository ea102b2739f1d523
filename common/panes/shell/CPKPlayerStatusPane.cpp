/*
 * Turns clicks into calls on the player manager and shows the player's state as rows in the button
 * pictures. A click never sets a picture itself: the player's notifications post a message id, and
 * handleMessage then reads the current state back from the player. The CPU reading takes its own
 * path, sampled from the audio processor on every tenth GUI tick. The constructor registers with
 * both managers once the widgets are ready, and the destructor unregisters before they go. A
 * missing manager is tolerated: the buttons then show row 0 and the load reads 0.
 */
#include "common/panes/shell/CPKPlayerStatusPane.h"

#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/gui/CPKCommandManager.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
// The skin's group of button pictures.
constexpr int buttonPictureGroup = 29;

// Gives an empty string when the resource object does not exist, so callers need no check of their
// own.
juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

void noFocus (juce::Component& c)
{
    c.setWantsKeyboardFocus (false);
    c.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace

CPKPlayerStatusPane::CPKPlayerStatusPane()
    : juce::Component ("PKPlayerStatusPane"),
      guiManager (CPKGuiManager::instance()),
      player (CPKAudioPlayerManager::instance())
{
    // Fetched once, here. Without a device manager at this moment the pointer stays null and
    // guiTick shows a load of 0 for as long as the pane lives.
    if (auto* device = CPKAudioDeviceManager::instance())
        processor = device->getAudioProcessor();
    int order = 1;
    for (auto* b : { &addLibrary, &shuffle, &repeat, &startEnd, &autoChange })
        b->setButtonText ({}); // the picture is the caption
    for (auto* b : { &addLibrary, &shuffle, &repeat, &startEnd })
    {
        addAndMakeVisible (*b);
        b->setExplicitFocusOrder (order++);
        b->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop
                              | juce::Button::ConnectedOnBottom);
        b->addListener (this);
    }
    for (auto* l : { &cpuLabel, &cpuUsage })
    {
        addAndMakeVisible (*l);
        l->setFont (juce::Font (13.0f));
        l->setBorderSize ({});
        l->setJustificationType (juce::Justification::centredLeft);
        l->setEditable (false, false);
        l->setColour (juce::Label::textColourId, juce::Colours::white);
    }
    cpuLabel.setName ("LabelCpu");
    cpuLabel.setText ("CPU:", juce::dontSendNotification);
    cpuUsage.setName ("LabelCpuUsage");
    cpuUsage.setText ("0%", juce::dontSendNotification);
    addAndMakeVisible (autoChange);
    autoChange.setExplicitFocusOrder (5);
    // 15 is the four ConnectedOn flags together (1 + 2 + 4 + 8), the same edges as the other
    // buttons get by name.
    autoChange.setConnectedEdges (15);
    autoChange.addListener (this);
    addAndMakeVisible (cpuMeter);
    cpuMeter.setName ("CpuComponent");
    // Replaces the 13-point font set above, and must run before setSize, whose resized() selects
    // rows in the pictures loaded here.
    loadImagesAndTexts();
    // The change of size calls resized() at once, which also reads the player's state, so the
    // buttons are right before the first notification.
    setSize (816, paneHeight);
    if (guiManager != nullptr)
    {
        guiManager->statusPaneHeight = paneHeight;
        guiManager->addListener (this);
    }
    if (player != nullptr)
        player->addListener (this);
}

CPKPlayerStatusPane::~CPKPlayerStatusPane()
{
    if (player != nullptr)
        player->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
}

// The number beside each picture is its count of rows and has to match the values the update
// methods pass: repeat has 3 rows for modes 0 to 2, the on/off buttons 2, and addLibrary a single
// one because it has no state.
void CPKPlayerStatusPane::loadImagesAndTexts()
{
    // The skin's strips of the "Button" group, one row per state.
    if (auto* images = CPKImageManager::instance())
        for (auto [button, picture, rows] : { std::tuple { &addLibrary, "Button_AddLibrary", 1 }, { &shuffle, "Button_Shuffle", 2 },
                                              { &repeat, "Button_Repeat", 3 }, { &startEnd, "Button_Loop", 2 },
                                              { &autoChange, "Button_AutoChange", 2 } })
            button->setButtonImage (images->getImage (buttonPictureGroup, picture), rows);
    // The font manager's bold 11.5-pixel face of the CPU figures.
    for (auto* l : { &cpuLabel, &cpuUsage })
        l->setFont (juce::Font ("Arial", 11.5f, juce::Font::bold));
    addLibrary.setHintText (text ("Hint_AddSourceListButton"));
    repeat.setHintText (text ("Hint_RepeatButton"));
    startEnd.setHintText (text ("Hint_LoopButton"));
    autoChange.setHintText (text ("Hint_AutoChangeButton"));
    // The hints open 5 pixels below the buttons, clear of their lower edge.
    for (auto* b : { &addLibrary, &shuffle, &repeat, &startEnd, &autoChange })
        b->setTooltipOffset (0, 5);
    for (auto* c : std::initializer_list<juce::Component*> { this, &cpuLabel, &cpuUsage, &addLibrary, &shuffle, &repeat, &startEnd, &autoChange })
        noFocus (*c);
    // This button works through command 100 of the command manager, which is why buttonClicked has
    // no branch for it. The false keeps the toolkit from generating a tooltip from the command.
    if (auto* commands = CPKCommandManager::instance())
        addLibrary.setCommandToTrigger (&commands->getApplicationCommandManager(), 100, false);
}

// Finds a button by its component name, such as "ButtonRepeat", and returns null for an unknown
// one. The cast is needed because a const method sees its members as const.
CPKTextButton* CPKPlayerStatusPane::getButton (const juce::String& name) const
{
    for (auto* b : { &addLibrary, &shuffle, &repeat, &startEnd, &autoChange })
        if (b->getName() == name)
            return const_cast<CPKTextButton*> (b);
    return nullptr;
}

void CPKPlayerStatusPane::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x80363636));
    g.fillRect (0, 0, getWidth(), 2);
}

void CPKPlayerStatusPane::resized()
{
    addLibrary.setBounds (6, 7, 37, 20);
    // At y 46 this lies wholly below the 34-pixel strip, so the button is not seen, though its
    // picture row is still kept current.
    shuffle.setBounds (37, 46, 37, 20);
    repeat.setBounds (42, 7, 36, 20);
    startEnd.setBounds (78, 7, 36, 20);
    cpuLabel.setBounds (751, 6, 47, 12);
    cpuUsage.setBounds (776, 7, 27, 10);
    autoChange.setBounds (114, 7, 37, 20);
    cpuMeter.setBounds (743, 17, 62, 8);
    updateAllButtons();
}

void CPKPlayerStatusPane::buttonClicked (juce::Button* b)
{
    if (player == nullptr)
        return;
    if (b == &shuffle)
        player->toggleShuffle();
    else if (b == &repeat)
        player->cycleRepeatMode();
    else if (b == &startEnd)
    {
        // The loop state is asked after the toggle: switching the loop on also selects repeat mode
        // 2, switching it off leaves the repeat mode alone.
        player->toggleLoop();
        // The loop region only repeats in repeat mode 2.
        if (player->isLoopEnabled())
            player->setRepeatMode (2);
    }
    else if (b == &autoChange)
        player->setMarkerPlayback (! player->isAutoChangeOn());
}

// A message carries only its id, no value. The state is read on delivery, so several queued
// messages all show the latest one and their order does not matter.
void CPKPlayerStatusPane::handleMessage (const juce::Message& m)
{
    switch (CPKPostedMessage::idOf (m))
    {
        // Repeat and loop share this id, so both pictures have to be refreshed.
        case repeatOrLoopMessage: updateAllButtons(); break;
        case shuffleMessage: updateShuffleButton(); break;
        case markerPlaybackMessage: updateAutoChangeButton(); break;
        default: break;
    }
}

void CPKPlayerStatusPane::updateShuffleButton() { shuffle.setImageRow (player != nullptr && player->isShuffleOn() ? 1 : 0); }
// The mode itself is the row number, so a further repeat mode needs a further row in the picture.
void CPKPlayerStatusPane::updateRepeatButton() { repeat.setImageRow (player != nullptr ? player->getRepeatMode() : 0); }
void CPKPlayerStatusPane::updateLoopButton() { startEnd.setImageRow (player != nullptr && player->isLoopEnabled() ? 1 : 0); }
void CPKPlayerStatusPane::updateAutoChangeButton() { autoChange.setImageRow (player != nullptr && player->isAutoChangeOn() ? 1 : 0); }

void CPKPlayerStatusPane::updateAllButtons()
{
    updateShuffleButton();
    updateRepeatButton();
    updateLoopButton();
    updateAutoChangeButton();
}

// The cast drops the fraction: 0.257 gives 25.7 and so "25%". Nothing is clamped, so 1.2 gives
// "120%".
juce::String CPKPlayerStatusPane::formatLoad (double load) { return juce::String ((int) (load * 100.0)) + "%"; }

void CPKPlayerStatusPane::guiTick (CPKGuiManager*)
{
    // Nine ticks return here and the tenth goes on.
    if (++tickCounter < 10)
        return;
    tickCounter = 0;
    const double load = processor != nullptr ? processor->getLoad() : 0.0;
    cpuMeter.setValue (load);
    // Only a changed figure costs a new text.
    const int percent = (int) (load * 100.0);
    // lastPercent starts at 0 to agree with the "0%" set in the constructor. It is compared after
    // truncation, so a move from 0.251 to 0.257 leaves the text alone.
    if (percent != lastPercent)
    {
        lastPercent = percent;
        cpuUsage.setText (formatLoad (load), juce::dontSendNotification);
    }
}
