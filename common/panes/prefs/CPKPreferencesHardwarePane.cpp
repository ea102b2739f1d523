/*
 * Lets the user set buffer size, priority, processors and sound system, writing priority and
 * processor choices to the preferences only after the system accepts them. The constructor builds
 * the controls, fills texts and lists, then sizes the page, which runs the layout and reads the
 * current state into the controls. Later the listener methods carry changes outwards, while
 * updateControls brings state back without notifying them. The sound system choice is stored
 * first; where a restart follows, its callback reports the outcome, and until then the restarting
 * flag holds back the one-second status timer.
 */
#include "common/panes/prefs/CPKPreferencesHardwarePane.h"

#include "common/app/CPKCpuSelector.h"
#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioDeviceManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/panes/prefs/CPKPrefsHelpers.h"
#include "common/panes/prefs/CPKSoundSystemChoice.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"

namespace
{
const juce::String performance ("Performance"), settings ("Settings");
// These numbers go to setProcessPriority and are stored under ProcessPriority; the smaller one is
// the higher priority.
constexpr int normalPriority = 3, aboveNormalPriority = 2;
// The slider's two end captions are dark grey on a light scale plate; the grey is drawn opaque, as
// at half alpha no ground lets it reach a readable contrast (3.3 : 1 at best, on white).
const juce::Colour white (0xFFFFFFFFu), noteGrey (0xFFAAAAAAu), dimText (0xFF222222u), scalePlate (0xFFE6E6E6u);

template <typename T, typename... Args>
T& make (std::unique_ptr<T>& member, juce::Component& parent, const char* id, Args&&... args)
{
    member = std::make_unique<T> (std::forward<Args> (args)...);
    member->setComponentID (id);
    parent.addAndMakeVisible (*member);
    return *member;
}

int storedCpuMask (const CPKPreferences* prefs)
{
    const auto* cpus = CPKCpuSelector::instance();
    const int startMask = cpus != nullptr ? (int) cpus->getProcessAffinityMask() : 1;
    return prefs != nullptr ? prefs->getIntValue (performance, settings, "CpuSelect", startMask) : startMask;
}

juce::SparseSet<int> bufferSizes (CPKAudioDeviceManager* devices)
{
    return devices != nullptr ? devices->getAvailableBufferSizes() : juce::SparseSet<int>();
}
} // namespace

CPKPreferencesHardwarePane::CPKPreferencesHardwarePane()
    : juce::Component ("PKPreferencesHardwarePane"), prefs (CPKPreferences::instance()), devices (CPKAudioDeviceManager::instance())
{
    auto label = [this] (std::unique_ptr<CPKLabel>& m, const char* name, juce::Justification j, juce::Colour colour) {
        CPKPrefs::styleLabel (make (m, *this, name, name), 30, j, colour);
    };
    make (priority, *this, "ButtonProcessPriority", "ButtonProcessPriority");
    priority->setExplicitFocusOrder (1);
    priority->setColour (juce::ToggleButton::textColourId, white);
    priority->addListener (this);
    make (response, *this, "SliderResponse", "SliderResponse");
    // A provisional range; setupControls replaces it with one step per available buffer size.
    response->setRange (0, 12, 1);
    response->setSliderStyle (juce::Slider::LinearHorizontal);
    response->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    response->setColour (juce::Slider::backgroundColourId, juce::Colour (0x00CBCBCBu));
    // Each reopen of the device takes a moment and a click: one reopen per drag, when it ends.
    response->setChangeNotificationOnlyOnRelease (true);
    response->addListener (this);
    label (responseLabel, "LabelResponse", juce::Justification::centredLeft, white);
    label (fasterLabel, "LabelFasterRes", juce::Justification::centredLeft, dimText);
    label (slowerLabel, "LabelSlowerRes", juce::Justification::centredRight, dimText);
    label (responseNote, "LabelResponseNote", juce::Justification::topLeft, noteGrey);
    make (cpuSelect, *this, "ComboCpuSelect", "ComboCpuSelect");
    cpuSelect->setEditableText (false);
    cpuSelect->setJustificationType (juce::Justification::centredLeft);
    cpuSelect->setTextWhenNothingSelected ({});
    cpuSelect->setTextWhenNoChoicesAvailable ("(no choices)");
    cpuSelect->setColour (juce::ComboBox::textColourId, white);
    cpuSelect->addListener (this);
    label (cpuLabel, "LabelCpuSelect", juce::Justification::centredLeft, white);
    label (noiseNote, "LabelNoiseNote", juce::Justification::topLeft, noteGrey);
    label (cpuNote, "LabelCpuSelectNote", juce::Justification::centredLeft, noteGrey);
    faqLink = std::make_unique<CPKPrefs::Link> ("Pop/Click Noise FAQ", "URL_PlektraOnline_FAQPage_PopClickNoise");
    faqLink->setComponentID ("Pop/Click Noise FAQ");
    addAndMakeVisible (*faqLink);
    label (refusal, "LabelRefused", juce::Justification::centredLeft, juce::Colour (0xFFFFC040u));
    refusal->setVisible (false);
    label (soundLabel, "LabelSoundSystem", juce::Justification::centredLeft, white);
    make (soundSystem, *this, "ComboSoundSystem", "ComboSoundSystem");
    soundSystem->setEditableText (false);
    soundSystem->setJustificationType (juce::Justification::centredLeft);
    soundSystem->setColour (juce::ComboBox::textColourId, white);
    soundSystem->addListener (this);
    label (soundStatus, "LabelSoundSystemStatus", juce::Justification::topLeft, noteGrey);
    make (audioSettings, *this, "ButtonAudioSettings", "ButtonAudioSettings", juce::String());
    audioSettings->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFE2E2E2u));
    audioSettings->setColour (juce::TextButton::textColourOffId, white);
    audioSettings->setTextOffset (0, 1);
    audioSettings->addListener (this);
    // Texts and fonts must be in place before setSize, because the resized() it triggers measures
    // them to position the controls.
    setupControls();
    setSize (610, 430);
    // The first layout shows how far the texts push the rows down; the height then becomes the
    // lowest visible edge plus 20, so an edge at 540 gives 560. Positions depend on the width
    // alone, so the second layout leaves them where they are.
    int bottom = 1;
    for (auto* c : layoutChildren)
        if (c->isVisible())
            bottom = juce::jmax (bottom, c->getBottom());
    setSize (getWidth(), bottom + 20);
    startTimer (1000);
}

// A restart callback may still be pending; it shares this flag and returns as soon as it sees
// false.
CPKPreferencesHardwarePane::~CPKPreferencesHardwarePane() { *alive = false; }

void CPKPreferencesHardwarePane::setupControls()
{
    using CPKPrefs::font;
    using CPKPrefs::text;
    // The constructor measures these to find the page height. The refusal note is left out: it is
    // hidden then, and lies above the sound system row.
    layoutChildren = { priority.get(), response.get(), responseLabel.get(), fasterLabel.get(), slowerLabel.get(), responseNote.get(),
                       cpuSelect.get(), cpuLabel.get(), noiseNote.get(), cpuNote.get(), faqLink.get(), soundLabel.get(),
                       soundSystem.get(), soundStatus.get(), audioSettings.get() };
    responseLabel->setFont (font (28));
    priority->setFont (font (29));
    cpuLabel->setFont (font (29));
    soundLabel->setFont (font (29));
    cpuSelect->font = font (29);
    soundSystem->font = font (29);
    audioSettings->setFont (font (29));
    // Underlined in place: a font made anew by style would lose the language's typeface.
    auto linkFont = font (30);
    linkFont.setUnderline (true);
    faqLink->setFont (linkFont, false, juce::Justification::centredLeft);
    const std::pair<CPKLabel*, const char*> texts[] = {
        { responseLabel.get(), "Preferences_Hardware_Response" },
        { fasterLabel.get(), "Preferences_Hardware_Response_FasterResponse" },
        { slowerLabel.get(), "Preferences_Hardware_Response_SlowerResponse" },
        { responseNote.get(), "Preferences_Hardware_Response_Note" },
        { cpuLabel.get(), "Preferences_Hardware_Response_SelectCPU" },
        { noiseNote.get(), "Preferences_Hardware_Response_PopClickNoiseNote" },
        { cpuNote.get(), "Preferences_Hardware_Response_SelectCPUNote" },
        { refusal.get(), "Preferences_Hardware_Refused" },
        { soundLabel.get(), "Preferences_Hardware_SoundSystem" },
    };
    for (const auto& [l, key] : texts)
        l->setText (text (key), false);
    priority->setButtonText (text ("Preferences_Hardware_Response_ProcessPriority"));
    faqLink->setButtonText (text ("Preferences_Hardware_Response_PopClickNoiseNoteURL_Linux"));
    audioSettings->setButtonText (text ("Preferences_Hardware_AudioSettings"));

    // One slider step per buffer size: six sizes give 0 to 5, and no sizes give 0 to 0.
    response->setRange (0, juce::jmax (0, bufferSizes (devices).size() - 1), 1);

    if (const auto* cpus = CPKCpuSelector::instance())
    {
        // The last choice is all processors, so five choices read CPU 1 to CPU 4 and then the
        // all-processors text. The mask itself is the item ID, which lets comboBoxChanged apply
        // and store the selected ID directly.
        const int n = cpus->getNumChoices();
        for (int k = 1; k <= n; ++k)
        {
            // With one choice it is "all processors": the mask the program started with.
            const int mask = (int) (n == 1 ? cpus->getProcessAffinityMask() : cpus->getAffinityMaskForChoice (k));
            cpuSelect->addItem (k == n ? text ("Preferences_Hardware_Response_SelectCPU_AllCPUs") : "CPU " + juce::String (k), mask);
        }
        cpuSelect->setEnabled (cpus->getNumProcessors() > 1);
    }
    fillSoundSystems();
}

// Fills the box and soundValues in step: the item with ID n stands for soundValues[n - 1], as JUCE
// keeps ID 0 for no selection. It must run before the first updateControls, which looks the stored
// value up in soundValues.
void CPKPreferencesHardwarePane::fillSoundSystems()
{
    soundSystem->clear (juce::dontSendNotification);
    soundValues.clear();
    auto choices = CPKSoundSystem::choicesFor (CPKSoundSystem::alsaPcmNames());
    const auto stored = CPKSoundSystem::storedValue();
    // A stored value missing from the choices is inserted before the last one, which requires the
    // list to hold at least one entry.
    bool found = false;
    for (const auto& c : choices)
        found = found || c.value == stored;
    // A hand-written choice (another JACK server, an ALSA device the hints do not list) stays offered.
    if (! found && stored.isNotEmpty())
        choices.insert (choices.end() - 1, CPKSoundSystem::Choice { stored, stored });
    for (const auto& c : choices)
    {
        soundValues.add (c.value);
        soundSystem->addItem (c.text, soundValues.size());
    }
}

// Every layout has to start again from these fixed positions, because fitToTexts shifts rows
// relative to where they stand and repeated shifts would add up.
void CPKPreferencesHardwarePane::resized()
{
    const int w = getWidth(), p7 = proportionOfWidth (0.7f);
    priority->setBounds (91, 232, 420, 24);
    response->setBounds (w / 2 - p7 / 2, 38, p7, 56);
    responseLabel->setBounds (64, 15, 430, 24);
    fasterLabel->setBounds (w / 2 - 211, 88, 150, 24);
    slowerLabel->setBounds (w / 2 + 61, 88, 150, 24);
    responseNote->setBounds (w / 2 - p7 / 2, 120, p7, 108);
    cpuSelect->setBounds (291, 269, 150, 30);
    cpuLabel->setBounds (91, 272, 197, 24);
    noiseNote->setBounds (w / 2 - p7 / 2, 339, p7, 60);
    const int p6 = proportionOfWidth (0.6738f);
    cpuNote->setBounds (w / 2 - p6 / 2 + 2, 302, p6, 21);
    faqLink->setBounds (94, 382, 420, 20);
    fitToTexts();
    updateControls();
}

void CPKPreferencesHardwarePane::fitToTexts()
{
    const int w = getWidth();
    // Text narrower than the label gets room for two lines, wider text for three. At a font height
    // of 15 that is 35 or 50 pixels.
    auto fitHeight = [] (CPKLabel& l) {
        const auto f = l.getFont();
        const int lines = f.getStringWidth (l.getText()) < l.getWidth() ? 2 : 3;
        l.setSize (l.getWidth(), (int) (f.getHeight() * (float) lines + 5.0f));
    };
    fitHeight (*responseNote);
    priority->setTopLeftPosition (priority->getX(), responseNote->getBottom() + 60);
    // 232 is the y that resized() gave the toggle, so both places must agree; d is how far it
    // moved, and the rows below follow. A note ending at 180 puts the toggle at 240, so d is 8 and
    // the processor box goes from 269 to 277.
    const int d = priority->getY() - 232;
    for (juce::Component* c : { (juce::Component*) cpuSelect.get(), (juce::Component*) cpuLabel.get(), (juce::Component*) noiseNote.get(),
                                (juce::Component*) cpuNote.get(), (juce::Component*) faqLink.get() })
        c->setTopLeftPosition (c->getX(), c->getY() + d);
    cpuLabel->setSize (cpuLabel->getFont().getStringWidth (cpuLabel->getText()), cpuLabel->getHeight());
    cpuSelect->setBounds (cpuLabel->getRight() + 5, cpuSelect->getY(), 150, 30);
    const int nw = cpuNote->getFont().getStringWidth (cpuNote->getText());
    const int c = cpuSelect->getX(), a = cpuLabel->getX();
    // The note starts level with the box if it fits there, else it slides left, but not past the
    // label. With w 610, c 291, a 91 and text 400 wide, 319 pixels are free, so shift is 91 and
    // the note runs from 200 to 610.
    const int shift = nw <= w - c ? 0 : nw - (w - c) + 10;
    cpuNote->setBounds (juce::jmax (a, c - shift), cpuNote->getY(), juce::jmin (nw + 10, w - a - 10), cpuNote->getHeight());
    fitHeight (*noiseNote);

    // Below the link: the refusal note, the sound system and the line on what runs.
    refusal->setBounds (94, faqLink->getBottom() + 6, w - 120, 20);
    // The refusal note keeps its row even while hidden, so showing it moves nothing below.
    const int soundY = refusal->getBottom() + 10;
    soundLabel->setBounds (91, soundY + 3, soundLabel->getFont().getStringWidth (soundLabel->getText()) + 4, 24);
    soundSystem->setBounds (soundLabel->getRight() + 5, soundY, juce::jmin (260, w - soundLabel->getRight() - 40), 30);
    soundStatus->setBounds (94, soundSystem->getBottom() + 4, w - 120, 34);
    audioSettings->setBounds (94, soundStatus->getBottom() + 6, 180, 24);
}

// An empty set also gives 3, and the slider then clamps it to its range: with two sizes it shows
// position 1. For sizes 64, 128 and 256, a current size of 128 gives 1.
int CPKPreferencesHardwarePane::positionFor (const juce::SparseSet<int>& sizes, int current)
{
    for (int i = 0; i < sizes.size(); ++i)
        if (sizes[i] == current)
            return i;
    return 3;
}

// The controls are set with dontSendNotification; otherwise a refresh would run the change
// handlers and apply or store the values again.
void CPKPreferencesHardwarePane::updateControls()
{
    const auto sizes = bufferSizes (devices);
    auto* device = devices != nullptr ? devices->getDevice() : nullptr;
    const int current = device != nullptr ? device->getCurrentBufferSizeSamples() : 0;
    response->setValue (positionFor (sizes, current), juce::dontSendNotification);
    const int storedPriority = prefs != nullptr ? prefs->getIntValue (performance, settings, "ProcessPriority", normalPriority) : normalPriority;
    priority->setToggleState (storedPriority != normalPriority, juce::dontSendNotification);
    // Showing the stored choice applies nothing: start-up already did.
    cpuSelect->setSelectedId (storedCpuMask (prefs), juce::dontSendNotification);
    // During a restart the box and status line wait for the callback. Otherwise an unknown stored
    // value selects the first entry, and calling timerCallback directly fills in the status
    // without waiting for a tick.
    if (! restarting)
    {
        const int index = soundValues.indexOf (CPKSoundSystem::storedValue());
        soundSystem->setSelectedId (index >= 0 ? index + 1 : 1, juce::dontSendNotification);
        timerCallback();
    }
}

void CPKPreferencesHardwarePane::showRefusal (bool refused)
{
    refusal->setVisible (refused);
    repaint();
}

juce::String CPKPreferencesHardwarePane::getRefusalText() const { return refusal->isVisible() ? refusal->getText() : juce::String(); }
juce::String CPKPreferencesHardwarePane::getSoundStatusText() const { return soundStatus->getText(); }

void CPKPreferencesHardwarePane::showSoundStatus (const juce::String& line) { soundStatus->setText (line, false); }

void CPKPreferencesHardwarePane::timerCallback()
{
    // Describing the running system now would overwrite the restarting message.
    if (restarting)
        return;
    auto& service = CPKSoundSystem::service();
    if (service.describeRunning)
        showSoundStatus (service.describeRunning());
}

void CPKPreferencesHardwarePane::sliderValueChanged (juce::Slider* slider)
{
    if (slider != response.get() || devices == nullptr)
        return;
    // The sizes are read afresh, as the list may have changed since the slider's range was set,
    // and the index is clamped to it. With four sizes, position 7 uses index 3; with none, size is
    // 0 and nothing changes.
    const auto sizes = bufferSizes (devices);
    const int n = sizes.size();
    const int i = juce::jlimit (0, juce::jmax (0, n - 1), (int) slider->getValue());
    const int size = n > 0 ? sizes[i] : 0;
    if (size <= 0)
        return;
    devices->setBufferSize (size);
    // The size change itself is silent; a device left closed gets the manager's own alert.
    if (auto* device = devices->getDevice(); device != nullptr && ! device->isPlaying())
        devices->resetDevice();
}

void CPKPreferencesHardwarePane::buttonClicked (juce::Button* button)
{
    if (button == audioSettings.get())
    {
        if (auto& show = CPKCommandManager::hooks().showAudioSettings)
            show();
        return;
    }
    if (button != priority.get())
        return;
    // JUCE flips the toggle before calling its listeners, so this is the state the user wants:
    // ticked gives 2, unticked 3.
    const int index = priority->getToggleState() ? aboveNormalPriority : normalPriority;
    // Linux gives ordinary users no higher priority: a refusal is said here and nothing is kept.
    const bool applied = setProcessPriority (index);
    showRefusal (! applied);
    if (! applied)
    {
        // Undoes the click silently, so that it does not reach this handler as another click.
        priority->setToggleState (! priority->getToggleState(), juce::dontSendNotification);
        return;
    }
    if (prefs != nullptr)
        prefs->setIntValue (performance, settings, "ProcessPriority", index);
}

void CPKPreferencesHardwarePane::comboBoxChanged (juce::ComboBox* box)
{
    if (box == cpuSelect.get())
    {
        const int mask = cpuSelect->getSelectedId();
        auto* cpus = CPKCpuSelector::instance();
        // A mask of 0 means nothing is selected and counts as not applied, just like a refusal by
        // the system.
        const bool applied = cpus != nullptr && mask > 0 && cpus->setAffinityMask ((CPKCpuSelector::Mask) mask);
        showRefusal (! applied);
        if (! applied)
        {
            cpuSelect->setSelectedId (storedCpuMask (prefs), juce::dontSendNotification);
            return;
        }
        if (prefs != nullptr)
            prefs->setIntValue (performance, settings, "CpuSelect", mask);
        return;
    }
    if (box != soundSystem.get())
        return;
    // With nothing selected the ID is 0, so the index becomes -1 and the change is dropped.
    const int index = soundSystem->getSelectedId() - 1;
    if (index < 0 || index >= soundValues.size())
        return;
    const auto value = soundValues[index];
    if (value == CPKSoundSystem::storedValue() && ! restarting)
        return;
    // Stored before the daemon is considered, so the choice is kept even when no restart is
    // possible from here.
    CPKSoundSystem::storeValue (value);
    auto& service = CPKSoundSystem::service();
    // A restart needs the ownsDaemon query to be set and to answer yes, and a restart function to
    // be set. The query may be unset, so it is tested before it is called.
    if (! service.ownsDaemon || ! service.ownsDaemon() || ! service.restart)
    {
        showSoundStatus (CPKPrefs::text ("Preferences_Hardware_SoundSystem_NextStart"));
        return;
    }
    // Set before the call, so that a callback arriving from inside restart is not overruled
    // afterwards. The box stays disabled until the callback comes, so restart has to call it after
    // a failure too.
    restarting = true;
    soundSystem->setEnabled (false);
    showSoundStatus (CPKPrefs::text ("Preferences_Hardware_SoundSystem_Restarting"));
    // The pane may be gone when this runs, so alive is captured as a shared copy and read before
    // any member is touched. It is a plain bool, so the callback belongs on the message thread,
    // like the controls it changes. The unnamed bool is not used: the message is shown either way.
    service.restart (value, [this, alive = alive] (bool, const juce::String& message) {
        if (! *alive)
            return;
        restarting = false;
        soundSystem->setEnabled (true);
        showSoundStatus (message);
        // The daemon needs a moment before it reports what runs; the timer shows it then.
    });
}

void CPKPreferencesHardwarePane::paint (juce::Graphics& g)
{
    const int w = getWidth();
    // The plate under the scale's marks and end captions (the window's picture is dark there).
    g.setColour (scalePlate);
    // At a width of 610 the plate spans 87 to 523 and the marks 94 to 516, which leaves 7 pixels
    // free at both ends.
    g.fillRoundedRectangle ((float) (w / 2 - 218), 71.0f, 436.0f, 43.0f, 4.0f);
    g.setColour (juce::Colour (0xFF9D9D9Du));
    for (int k = 0; k < 13; ++k)
        g.fillRect (w / 2 - 211 + 35 * k, 75, 2, 8);
    // The line lies halfway down the 60-pixel gap that fitToTexts leaves between the note and the
    // priority toggle.
    if (priority->isVisible())
        CPKPrefs::paintSeparator (g, w, 0.9508, responseNote->getBottom() + 30);
}
