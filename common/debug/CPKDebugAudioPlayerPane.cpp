/*
 * A plain test panel for the audio player, with position, pitch and loop sliders, pedal and switch
 * readouts and a button that makes GUIDs. The foot switch and song callbacks touch no component:
 * they store player values in atomics where needed and raise refreshPending, and guiTick later
 * copies the state into the controls. User input runs the other way, from the slider and button
 * callbacks straight to the player. Setting a loop point from the current position also writes it
 * to the song's library item, so it outlasts the load.
 */
#include "common/debug/CPKDebugAudioPlayerPane.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioDeviceManager.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <cmath>

namespace
{
// The member owns the child and the parent holds only a plain pointer to it. The returned
// reference lets the constructor chain further set-up, such as setColour on a label just added.
template <typename T>
T& add (juce::Component& parent, std::unique_ptr<T>& member, std::unique_ptr<T> child)
{
    member = std::move (child);
    parent.addAndMakeVisible (*member);
    return *member;
}

std::unique_ptr<juce::Label> label (const juce::String& name, const juce::String& text, float height)
{
    auto l = std::make_unique<juce::Label> (name, text);
    l->setFont (juce::Font (height, juce::Font::plain));
    l->setJustificationType (juce::Justification::centredLeft);
    l->setEditable (false, false, false);
    l->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    l->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return l;
}

// An interval of 0 leaves the value continuous. The listener is attached last, so none of the
// set-up here reaches sliderValueChanged.
std::unique_ptr<juce::Slider> slider (const juce::String& name, double lo, double hi, juce::Slider::SliderStyle style,
                                      juce::Slider::Listener* listener)
{
    auto s = std::make_unique<juce::Slider> (name);
    s->setRange (lo, hi, 0.0);
    s->setSliderStyle (style);
    if (style == juce::Slider::LinearBar)
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    else
        s->setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 20);
    s->addListener (listener);
    return s;
}

std::unique_ptr<juce::TextButton> button (const juce::String& name, const juce::String& text, juce::Button::Listener* listener)
{
    auto b = std::make_unique<juce::TextButton> (name);
    b->setButtonText (text);
    b->setTooltip ({});
    b->addListener (listener);
    return b;
}
} // namespace

CPKDebugAudioPlayerPane::CPKDebugAudioPlayerPane()
{
    setName ("DebugAudioPlayerPane");

    auto& group = add (*this, groupControllers, std::make_unique<juce::GroupComponent> (juce::String(), "External Controllers"));
    juce::ignoreUnused (group);
    add (*this, labelPlaybackBuffer, label ("LabelPlaybaskBuffer", "Playback Buffer", 15.0f));
    add (*this, sliderPlaybackBuffer, slider ("SliderPlaybackBuffer", 0.0, 100.0, juce::Slider::LinearBar, this));
    add (*this, labelPath, label ("LabelPath", "Path", 15.0f));
    auto& path = add (*this, editPath, std::make_unique<juce::TextEditor> ("EditPath"));
    path.setMultiLine (false);
    path.setReturnKeyStartsNewLine (false);
    path.setReadOnly (false);
    path.setScrollbarsShown (true);
    path.setCaretVisible (true);
    path.setPopupMenuEnabled (true);
    add (*this, sliderPosition, slider ("SliderPosition", 0.0, 100.0, juce::Slider::LinearHorizontal, this));
    add (*this, labelPosition, label ("LabelPosition", "Position", 15.0f));
    add (*this, sliderPitch, slider ("SliderPitch", -12.0, 12.0, juce::Slider::LinearHorizontal, this));
    add (*this, labelPitch, label ("LabelPitch", "Pitch", 15.0f));
    add (*this, buttonNewGuid, button ("ButtonNewGUID", "New GUID", this));
    add (*this, labelNewGuid, label ("LabelNewGUID", {}, 15.0f)).setColour (juce::Label::outlineColourId, juce::Colour (0xFF4A4A4A));
    // Several controls from here on have an empty component name, which is why the callbacks tell
    // them apart by pointer.
    add (*this, sliderLoopStart, slider ({}, 0.0, 10.0, juce::Slider::LinearHorizontal, this));
    add (*this, labelCurrent, label ({}, "Current", 12.0f));
    add (*this, labelStart, label ({}, "Start", 12.0f));
    add (*this, labelEnd, label ({}, "End", 12.0f));
    add (*this, sliderLoopEnd, slider ({}, 0.0, 10.0, juce::Slider::LinearHorizontal, this));
    add (*this, buttonStart, button ({}, "Start", this));
    add (*this, buttonEnd, button ({}, "End", this));
    auto& loop = add (*this, toggleLoop, std::make_unique<juce::ToggleButton> ("new toggle button"));
    loop.setButtonText ("Loop");
    loop.addListener (this);
    const juce::Colour outline (0x80000000);
    add (*this, labelPedal, label ({}, "Pedal", 15.0f));
    // The texts of the pedal and switch values are placeholders until the first guiTick that finds
    // a device manager.
    add (*this, labelPedalValue, label ({}, "127", 15.0f)).setColour (juce::Label::outlineColourId, outline);
    add (*this, labelSwitch1, label ({}, "Switch 1", 15.0f));
    add (*this, labelSwitch1State, label ({}, "Off", 15.0f)).setColour (juce::Label::outlineColourId, outline);
    add (*this, labelSwitch2, label ({}, "Switch 2", 15.0f));
    add (*this, labelSwitch2State, label ({}, "Off", 15.0f)).setColour (juce::Label::outlineColourId, outline);

    deviceManager = CPKAudioDeviceManager::instance();
    playerManager = CPKAudioPlayerManager::instance();
    libraryManager = CPKLibraryManager::instance();
    guiManager = CPKGuiManager::instance();

    // setSize calls resized() at once, and resized() dereferences the children it places, so they
    // must all have been created by now.
    setSize (600, 400);
    // Both are for display only: disabled, they take no user input, and sliderValueChanged has no
    // branch for the buffer bar.
    sliderPlaybackBuffer->setEnabled (false);
    editPath->setEnabled (false);

    // Listeners are added only after the children exist, because guiTick uses them without
    // checking. The qualified call names the listener list that is meant.
    if (deviceManager != nullptr)
        deviceManager->CMBXListenerOwner<CPKAudioDeviceListener>::addListener (this);
    if (playerManager != nullptr)
        playerManager->addListener (this);
    if (libraryManager != nullptr)
        libraryManager->CMBXListenerOwner<CPKLibraryListener>::addListener (this);
    if (guiManager != nullptr)
        guiManager->addListener (this);

    // The callbacks report changes only, so the state at opening is read here once, and the flag
    // makes the first guiTick show it.
    reload();
    refreshPending = true;
}

// Every listener is taken off, in the reverse of the order of adding, before the children go, so
// that no callback finds a control that is already destroyed.
CPKDebugAudioPlayerPane::~CPKDebugAudioPlayerPane()
{
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    if (libraryManager != nullptr)
        libraryManager->CMBXListenerOwner<CPKLibraryListener>::removeListener (this);
    if (playerManager != nullptr)
        playerManager->removeListener (this);
    if (deviceManager != nullptr)
        deviceManager->CMBXListenerOwner<CPKAudioDeviceListener>::removeListener (this);

    // This only detaches the children from the pane; the unique_ptr members still own them and
    // delete them afterwards.
    for (auto* child : std::initializer_list<juce::Component*> {
             groupControllers.get(), labelPlaybackBuffer.get(), sliderPlaybackBuffer.get(), labelPath.get(), editPath.get(),
             sliderPosition.get(), labelPosition.get(), sliderPitch.get(), labelPitch.get(), buttonNewGuid.get(),
             labelNewGuid.get(), sliderLoopStart.get(), labelCurrent.get(), labelStart.get(), labelEnd.get(),
             sliderLoopEnd.get(), buttonStart.get(), buttonEnd.get(), toggleLoop.get(), labelPedal.get(),
             labelPedalValue.get(), labelSwitch1.get(), labelSwitch1State.get(), labelSwitch2.get(), labelSwitch2State.get() })
        removeChildComponent (child);
}

void CPKDebugAudioPlayerPane::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xFFFFFFFF)); }

// Vertical places are fixed and only the width counts. Stretched controls end 16 pixels from the
// right edge: at width 600 the position slider starts at 72 and is 512 wide, so it ends at 584, as
// does the End button (528 + 56).
void CPKDebugAudioPlayerPane::resized()
{
    const int w = getWidth();
    groupControllers->setBounds (16, 272, 216, 96);
    labelPlaybackBuffer->setBounds (16, 64, 200, 16);
    sliderPlaybackBuffer->setBounds (16, 80, w - 32, 24);
    labelPath->setBounds (16, 16, 150, 16);
    editPath->setBounds (16, 32, w - 32, 24);
    sliderPosition->setBounds (72, 136, w - 88, 16);
    labelPosition->setBounds (16, 112, 150, 16);
    sliderPitch->setBounds (16, 248, w - 32, 16);
    labelPitch->setBounds (16, 232, 150, 16);
    buttonNewGuid->setBounds (248, 336, 88, 24);
    labelNewGuid->setBounds (352, 336, w - 368, 24);
    sliderLoopStart->setBounds (72, 160, w - 88, 16);
    labelCurrent->setBounds (16, 136, 48, 16);
    labelStart->setBounds (16, 160, 48, 16);
    labelEnd->setBounds (16, 184, 48, 16);
    sliderLoopEnd->setBounds (72, 184, w - 88, 16);
    buttonStart->setBounds (w - 144, 208, 56, 24);
    buttonEnd->setBounds (w - 72, 208, 56, 24);
    toggleLoop->setBounds (w - 240, 208, 80, 24);
    labelPedal->setBounds (24, 296, 40, 24);
    labelPedalValue->setBounds (64, 296, 40, 24);
    labelSwitch1->setBounds (112, 296, 64, 24);
    labelSwitch1State->setBounds (176, 296, 40, 24);
    labelSwitch2->setBounds (112, 328, 64, 24);
    labelSwitch2State->setBounds (176, 328, 40, 24);
}

// Reads the player into the atomics without touching a control. Callers raise refreshPending after
// it, not before, so that a tick which sees the flag also finds the new values. Without a player
// the old values stay.
void CPKDebugAudioPlayerPane::reload()
{
    if (playerManager == nullptr)
        return;
    songLength.store (playerManager->getSongLength());
    loopStart.store (playerManager->getLoopStart());
    loopEnd.store (playerManager->getLoopEnd());
    loopState.store (playerManager->isLoopEnabled());
}

// The arguments are not needed: guiTick asks the device manager for the pedal and both switches
// itself.
void CPKDebugAudioPlayerPane::footSwitchChanged (CPKAudioDeviceManager*, int, bool) { refreshPending.store (true); }

void CPKDebugAudioPlayerPane::songUnloaded (CPKAudioPlayerManager*)
{
    reload();
    refreshPending.store (true);
}

void CPKDebugAudioPlayerPane::guiTick (CPKGuiManager*)
{
    // The flag is cleared before the values are read. A change that arrives during the update
    // raises it again and is shown on the next tick; clearing it at the end would lose that
    // change.
    if (! refreshPending.exchange (false))
        return;
    const double length = songLength.load();
    // Each range is set before its value, because a slider clips a value to its range: with the
    // initial 0 to 10, a loop end of 200 would be shown as 10.
    sliderPosition->setRange (0.0, length, 0.01);
    sliderLoopStart->setRange (0.0, length, 0.01);
    // Without dontSendNotification the refresh would write back to the player, and rounded to the
    // 0.01 step: a loop start of 12.3456 is shown as 12.35 and would be sent back as that.
    sliderLoopStart->setValue (loopStart.load(), juce::dontSendNotification);
    sliderLoopEnd->setRange (0.0, length, 0.01);
    sliderLoopEnd->setValue (loopEnd.load(), juce::dontSendNotification);
    toggleLoop->setToggleState (loopState.load(), juce::dontSendNotification);
    if (deviceManager != nullptr)
    {
        labelPedalValue->setText (juce::String (deviceManager->getPedalPosition()), juce::dontSendNotification);
        labelSwitch1State->setText (deviceManager->isSwitchPressed (0) ? "1" : "0", juce::dontSendNotification);
        labelSwitch2State->setText (deviceManager->isSwitchPressed (1) ? "1" : "0", juce::dontSendNotification);
    }
}

void CPKDebugAudioPlayerPane::sliderValueChanged (juce::Slider* s)
{
    if (playerManager == nullptr)
        return;
    const double v = s->getValue();
    // The player limits what it is given; the slider then shows what it kept.
    auto correct = [s, v] (double kept) {
        // The correction notifies again, but later, so this callback is not re-entered. If 90 is
        // asked and 80 kept, the slider moves to 80 and a second call passes 80; when the player
        // returns 80 unchanged, the exchange ends.
        if (kept != v)
            s->setValue (kept, juce::sendNotificationAsync);
    };
    if (s == sliderPosition.get())
        correct (playerManager->setPosition (v));
    else if (s == sliderPitch.get())
        playerManager->setPitch (std::pow (2.0, v / 12.0));
    else if (s == sliderLoopStart.get())
        correct (playerManager->setLoopStart (v));
    else if (s == sliderLoopEnd.get())
        correct (playerManager->setLoopEnd (v));
}

// Needs a non-null playerManager, which buttonClicked checks before calling.
void CPKDebugAudioPlayerPane::setLoopPointFromPosition (bool start)
{
    const double position = playerManager->getPosition();
    // The library keeps what the player kept, so the two agree on the loop after the next load.
    const double kept = start ? playerManager->setLoopStart (position) : playerManager->setLoopEnd (position);
    // Read back from the player, so that the sliders show the point it kept and not the one asked
    // for.
    reload();
    refreshPending.store (true);
    const auto id = playerManager->getCurrentSongId();
    // From here on each early return leaves the new point set in the player and shown in the pane,
    // but not stored in the library, and the loop flag as it was.
    if (id.isNull() || libraryManager == nullptr)
        return;
    auto* item = libraryManager->findItem (id, "Music", nullptr, true);
    if (item == nullptr)
        return;
    auto* xml = item->getXml();
    if (xml == nullptr)
        return;
    xml->setAttribute (start ? "StartTime" : "EndTime", CPKPreferences::formatDouble (kept));
    libraryManager->markItemModified (item, true);
    if (! playerManager->isLoopEnabled())
    {
        // reload() above read the flag before this change, hence the separate store that follows.
        playerManager->setLoopEnabled (true);
        // The Loop toggle shows the player's flag as it is now.
        loopState.store (true);
    }
}

void CPKDebugAudioPlayerPane::buttonClicked (juce::Button* b)
{
    if (b == buttonNewGuid.get())
    {
        auto* guids = CPKGuidManager::instance();
        // A default-constructed juce::Uuid is a new random one, not the null id, so the button
        // also works without a GUID manager.
        const auto id = guids != nullptr ? guids->createGuid() : juce::Uuid();
        const auto text = id.toString().toLowerCase();
        labelNewGuid->setText (text, juce::dontSendNotification);
        juce::SystemClipboard::copyTextToClipboard (text);
    }
    else if (playerManager != nullptr && (b == buttonStart.get() || b == buttonEnd.get()))
        setLoopPointFromPosition (b == buttonStart.get());
}
