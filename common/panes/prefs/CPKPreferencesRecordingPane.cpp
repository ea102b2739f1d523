/*
 * Builds the controls of one preferences page, loads them from the preference store and writes a
 * change back from the matching listener callback. The constructor creates the children,
 * setupControls() gives them texts, items and ranges, and the first setSize() runs resized(),
 * which places them and loads the stored values, so that order has to stay. A combo box change is
 * stored and then posts a refresh message, which loads the whole page again; toggles and sliders
 * are loaded silently. Store and engine may each be null: without the store nothing is loaded or
 * saved, without the engine the sliders use built-in ranges.
 */
#include "common/panes/prefs/CPKPreferencesRecordingPane.h"

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/panes/prefs/CPKPrefsHelpers.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKToggleButton.h"

namespace
{
// The two names under which this page's directly stored values lie; reading and writing must use
// the same pair.
const juce::String recording ("Recording"), settings ("Settings");
// Endings of the text keys, in item order. The bit rate is stored as an index into this order, so
// moving an entry changes what an already stored number means.
const char* const bitRateKeys[] = { "64kbps", "96kbps", "128kbps", "160kbps", "192kbps", "256kbps", "320kbps" };
// Must stay in step with maxRecMinutes: "1Hour" at index 5 belongs to 60 minutes there.
const char* const maxTimeKeys[] = { "5Minutes", "10Minutes", "15Minutes", "30Minutes", "45Minutes", "1Hour", "2Hours" };
const juce::Colour white (0xFFFFFFFFu);

// The member owns the widget and the parent only refers to it. The name doubles as the component
// ID, by which child() finds it.
template <typename T>
T& make (std::unique_ptr<T>& member, juce::Component& parent, const char* name)
{
    member = std::make_unique<T> (name);
    member->setComponentID (name);
    parent.addAndMakeVisible (*member);
    return *member;
}
} // namespace

CPKPreferencesRecordingPane::CPKPreferencesRecordingPane()
    : juce::Component ("PKPreferencesRecordingPane"), prefs (CPKPreferences::instance()), engine (CPKEffectManager::instance())
{
    // The helpers below only create, style and connect; texts, items and ranges follow in
    // setupControls().
    auto label = [this] (std::unique_ptr<CPKLabel>& m, const char* name, juce::Justification j, juce::uint32 colour) {
        CPKPrefs::styleLabel (make (m, *this, name), 29, j, juce::Colour (colour));
    };
    auto box = [this] (std::unique_ptr<CPKComboBox>& m, const char* name, const char* id) {
        auto& b = make (m, *this, name);
        // Replaces the ID that make() took from the name, since two boxes share one name.
        b.setComponentID (id);
        b.setEditableText (false);
        b.setJustificationType (juce::Justification::centredLeft);
        b.setTextWhenNoChoicesAvailable ("(no choices)");
        b.addListener (this);
    };
    auto toggle = [this] (std::unique_ptr<CPKToggleButton>& m, const char* name) {
        auto& t = make (m, *this, name);
        t.setColour (juce::ToggleButton::textColourId, white);
        t.addListener (this);
    };
    auto slider = [this] (std::unique_ptr<CPKSlider>& m, const char* name) {
        auto& s = make (m, *this, name);
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setTextBoxStyle (juce::Slider::TextBoxRight, true, 80, 20);
        s.addListener (this);
    };
    const auto right = juce::Justification::centredRight, left = juce::Justification::centredLeft;
    label (bitRateLabel, "LabelBitRate", right, 0xFFFFFFFFu);
    box (format, "ComboBoxFormat", "ComboBoxFormat");
    box (bitRate, "ComboBoxBitRate", "ComboBoxBitRate");
    label (formatLabel, "LabelFormat", right, 0xFFFFFFFFu);
    label (note, "LabelNote", juce::Justification::topLeft, 0xFFAAAAAAu);
    toggle (recMetronome, "ButtonRecMetronome");
    label (maxTimeLabel, "LabelMaxRecTime", right, 0xFFFFFFFFu);
    // The original names this box like the quality box; its ID tells them apart.
    box (maxTime, "ComboBoxBitRate", "ComboBoxMaxRecTime");
    toggle (autoRecStop, "ButtonAutoRecStop");
    slider (countVolume, "SliderCountVolume");
    slider (startOffset, "SliderStartOffset");
    slider (threshold, "SliderThreshold");
    label (countingStartLabel, "LabelCountingStart", left, 0xFFFFFFFFu);
    label (sensitivityLabel, "LabelSensitivity", left, 0xFFFFFFFFu);
    label (timingLabel, "LabelRecordingTiming", left, 0xFFFFFFFFu);
    label (countVolumeLabel, "LabelCountVolume", left, 0xFFFFFFFFu);
    // Has to come before the first setSize(), because loading a value needs the items and ranges
    // to be there.
    setupControls();
    // A provisional size whose only purpose is to run resized(), so that the children have bounds
    // to measure below.
    setSize (610, 500);
    // The final height fits the visible children only. With the counting-start group hidden, the
    // lowest is the metronome toggle, 224 + 24 = 248, so the page becomes 268 high.
    int bottom = 1;
    for (auto* c : layoutChildren)
        if (c->isVisible())
            bottom = juce::jmax (bottom, c->getBottom());
    setSize (getWidth(), bottom + 20);
}

// Defined here because the header only forward-declares the widget classes, and unique_ptr needs
// the complete types to delete them.
CPKPreferencesRecordingPane::~CPKPreferencesRecordingPane() = default;

void CPKPreferencesRecordingPane::setupControls()
{
    using CPKPrefs::text;
    // Non-owning pointers, used to find the page's height. A new child that is left out here does
    // not count towards it.
    layoutChildren = { bitRateLabel.get(), format.get(), bitRate.get(), formatLabel.get(), note.get(), recMetronome.get(),
                       maxTimeLabel.get(), maxTime.get(), autoRecStop.get(), countVolume.get(), startOffset.get(), threshold.get(),
                       countingStartLabel.get(), sensitivityLabel.get(), timingLabel.get(), countVolumeLabel.get() };
    note->setFont (CPKPrefs::font (30));
    countingStartLabel->setFont (CPKPrefs::font (28));
    for (auto* t : { recMetronome.get(), autoRecStop.get() })
        t->setFont (CPKPrefs::font (29));
    for (auto* b : { format.get(), bitRate.get(), maxTime.get() })
    {
        b->font = CPKPrefs::font (29);
        b->setColour (juce::ComboBox::textColourId, white);
    }
    const std::pair<CPKLabel*, const char*> labels[] = {
        { bitRateLabel.get(), "Preferences_Rec_SoundQuality" },
        { formatLabel.get(), "Preferences_Rec_AudioFormat" },
        { note.get(), "Preferences_Rec_FormatBitRate_Note" },
        { maxTimeLabel.get(), "Preferences_Rec_MaxRecTime" },
        { countingStartLabel.get(), "Preferences_Rec_CountingStart" },
        { sensitivityLabel.get(), "Preferences_Rec_CountingStart_Sensitivity" },
        { timingLabel.get(), "Preferences_Rec_CountingStart_RecordingStartPosition" },
        { countVolumeLabel.get(), "Preferences_Rec_CountingStart_ClickLevel" },
    };
    for (const auto& [l, key] : labels)
        l->setText (text (key), false);
    recMetronome->setButtonText (text ("Preferences_Rec_RecordMetronomeSound"));
    autoRecStop->setButtonText (text ("Preferences_Rec_AutoRecStop"));

    // Pairs each slider with its count-in parameter number, which is also its row in the fallback
    // table. countInParameterOf() must give the same numbers.
    const std::pair<CPKSlider*, int> countIn[] = { { threshold.get(), 0 }, { countVolume.get(), 1 }, { startOffset.get(), 2 } };
    // The count-in unit's ranges, for when no engine runs (tests).
    const double fallback[3][3] = { { 0.0, 1.0, 0.001 }, { 0.0, 150.0, 1.0 }, { -500.0, 0.0, 1.0 } };
    for (const auto& [s, p] : countIn)
    {
        double lo = fallback[p][0], hi = fallback[p][1], step = fallback[p][2];
        juce::String unit, name;
        if (engine != nullptr)
        {
            lo = engine->getParameterMin (countInKind, p, -1, 0);
            hi = engine->getParameterMax (countInKind, p, -1, 0);
            step = engine->getParameterStepSize (countInKind, p, -1);
            engine->getParameterUnit (unit, countInKind, p, -1);
            engine->getParameterName (name, countInKind, p, -1);
        }
        // Minimum, maximum and step are replaced together if the engine's range is empty or its
        // step is not positive. The negated comparisons also catch NaN. For example, 0, 0, 0 for
        // parameter 1 becomes 0 to 150 in steps of 1.
        if (! (hi > lo) || ! (step > 0.0))
            lo = fallback[p][0], hi = fallback[p][1], step = fallback[p][2];
        s->setTextValueSuffix (" " + unit);
        // Lifts the read-only state given at creation, so that a value can be typed as well as
        // dragged.
        s->setTextBoxIsEditable (true);
        s->setRange (lo, hi, step);
        s->setHintText (name);
    }

    // Item IDs start at 1 because JUCE keeps 0 for "nothing selected"; the stored format is the
    // index, one less than the ID.
    for (int i = 0; i < 3; ++i)
        format->addItem (juce::String (" ") + (i == 0 ? "WAV" : i == 1 ? "AIFF" : "WMA"), i + 1);
    // ID 3 is the WMA item. An empty function counts as "available".
    format->setItemEnabled (3, windowsMediaWriterAvailable == nullptr || windowsMediaWriterAvailable());
    for (int i = 0; i < 7; ++i)
        bitRate->addItem (" " + text (juce::String ("Menu_Preferences_Recording_BitRate_") + bitRateKeys[i]), i + 1);
    for (int i = 0; i < 7; ++i)
        maxTime->addItem (" " + text (juce::String ("Menu_Preferences_MaxRecTime_") + maxTimeKeys[i]), i + 1);
    // Must happen before the constructor measures the height, which skips hidden children. paint()
    // also looks at the start offset's visibility to decide on the separator.
    for (juce::Component* c : { (juce::Component*) countVolume.get(), (juce::Component*) startOffset.get(),
                                (juce::Component*) threshold.get(), (juce::Component*) countingStartLabel.get(),
                                (juce::Component*) sensitivityLabel.get(), (juce::Component*) timingLabel.get(),
                                (juce::Component*) countVolumeLabel.get() })
        c->setVisible (false);
}

void CPKPreferencesRecordingPane::resized()
{
    bitRateLabel->setBounds (42, 64, 158, 24);
    format->setBounds (208, 20, 210, 30);
    bitRate->setBounds (208, 60, 210, 30);
    formatLabel->setBounds (42, 24, 158, 24);
    note->setBounds (208, 96, 392, 40);
    recMetronome->setBounds (88, 224, 384, 24);
    maxTimeLabel->setBounds (16, 152, 184, 24);
    maxTime->setBounds (208, 148, 210, 30);
    autoRecStop->setBounds (88, 192, 384, 24);
    countVolume->setBounds (92, 440, 388, 24);
    startOffset->setBounds (92, 384, 387, 24);
    threshold->setBounds (92, 328, 388, 24);
    countingStartLabel->setBounds (42, 280, 150, 24);
    sensitivityLabel->setBounds (90, 304, 91, 24);
    timingLabel->setBounds (90, 360, 176, 24);
    countVolumeLabel->setBounds (90, 416, 91, 24);
    // Every resize therefore reads the store again, the first one being the initial load.
    updateFromPreferences();
}

void CPKPreferencesRecordingPane::updateFromPreferences()
{
    if (prefs == nullptr)
        return;
    int f = prefs->getIntValue (recording, settings, "Format", 0);
    // A hand-edited format outside the three reads as WAV.
    if (f < 0 || f > 2)
        f = 0;
    // A changed selection comes back later through comboBoxChanged(), which stores it. A stored 7
    // thus selects WAV and is then overwritten with 0. The refresh that follows finds the same
    // item selected, sends nothing more, and the cycle ends.
    format->setSelectedItemIndex (f, juce::sendNotificationAsync);
    // Only index 2, WMA, uses the bit rate. The box follows a change of format through the posted
    // refresh.
    bitRate->setEnabled (f != 0 && f != 1);
    // An index that has no item leaves nothing selected, and comboBoxChanged() stores nothing for
    // that.
    bitRate->setSelectedItemIndex (prefs->getIntValue (recording, settings, "BitRate", 0), juce::sendNotificationAsync);
    // Stored in minutes, not as an index: 60 is found at index 5. A number missing from the table,
    // such as 20, leaves both the selection and the stored value as they are.
    const int minutes = prefs->getIntValue (recording, settings, "MaxRecTimeAsMinutes", 60);
    for (int i = 0; i < 7; ++i)
        if (maxRecMinutes[i] == minutes)
        {
            maxTime->setSelectedItemIndex (i, juce::sendNotificationAsync);
            break;
        }
    // From here on loading is silent, so that it neither writes to the store nor sets engine
    // parameters.
    autoRecStop->setToggleState (prefs->getAutoRecStop(), juce::dontSendNotification);
    recMetronome->setToggleState (prefs->getBoolValue (recording, settings, "RecMetronome", false), juce::dontSendNotification);
    countVolume->setValue (prefs->getCountVolume(), juce::dontSendNotification);
    startOffset->setValue (prefs->getRecordingTiming(), juce::dontSendNotification);
    threshold->setValue (prefs->getRecordingThreshold(), juce::dontSendNotification);
    if (engine != nullptr)
        for (auto* s : { threshold.get(), countVolume.get(), startOffset.get() })
        {
            juce::String valueText;
            // No value is passed in, so the text comes from the engine and not from the slider.
            engine->getParameterValueText (valueText, countInKind, countInParameterOf (s), -1);
            s->setTooltip (valueText);
        }
}

// The refresh runs after the current callback has returned. JUCE takes ownership of the message
// and drops it if the page is gone by then.
void CPKPreferencesRecordingPane::postRefresh() { postMessage (new CPKPostedMessage (refreshMessageId)); }

void CPKPreferencesRecordingPane::handleMessage (const juce::Message& message)
{
    if (CPKPostedMessage::idOf (message) == refreshMessageId)
        updateFromPreferences();
}

void CPKPreferencesRecordingPane::comboBoxChanged (juce::ComboBox* box)
{
    if (prefs == nullptr)
        return;
    const int index = box->getSelectedItemIndex();
    // Nothing is selected, so there is no choice to store.
    if (index < 0)
        return;
    // Format and bit rate are stored as indices, the longest recording as minutes: index 3 gives
    // 30.
    if (box == format.get())
        prefs->setIntValue (recording, settings, "Format", index);
    else if (box == bitRate.get())
        prefs->setIntValue (recording, settings, "BitRate", index);
    else if (box == maxTime.get())
        prefs->setIntValue (recording, settings, "MaxRecTimeAsMinutes", maxRecMinutes[juce::jlimit (0, 6, index)]);
    else
        return;
    // Needed after a format change to enable or disable the bit rate box.
    postRefresh();
}

void CPKPreferencesRecordingPane::buttonClicked (juce::Button* button)
{
    if (prefs == nullptr)
        return;
    const bool on = button->getToggleState();
    if (button == recMetronome.get())
    {
        // The mixer's record flag first, so that a listener of the store finds the engine updated.
        if (engine != nullptr)
            engine->setParameterValue (metronomeMixerKind, metronomeRecordFlag, on ? 1.0 : 0.0, -1, true);
        // Written as 1 or 0 and read back as a bool in updateFromPreferences().
        prefs->setIntValue (recording, settings, "RecMetronome", on ? 1 : 0);
    }
    else if (button == autoRecStop.get())
        prefs->setAutoRecStop (on);
}

int CPKPreferencesRecordingPane::countInParameterOf (juce::Slider* slider) const
{
    // -1 marks a slider that is no count-in parameter, which sliderValueChanged() ignores.
    return slider == threshold.get() ? 0 : slider == countVolume.get() ? 1 : slider == startOffset.get() ? 2 : -1;
}

void CPKPreferencesRecordingPane::sliderValueChanged (juce::Slider* slider)
{
    const int p = countInParameterOf (slider);
    // Checked before the engine is touched, so without a store the engine keeps its value too.
    if (p < 0 || prefs == nullptr)
        return;
    const double v = slider->getValue();
    if (engine != nullptr)
    {
        // Set before the text is fetched, so that the tooltip describes the new value.
        engine->setParameterValue (countInKind, p, v, -1, true);
        juce::String valueText;
        engine->getParameterValueText (valueText, countInKind, p, -1);
        slider->setTooltip (valueText);
    }
    // The threshold keeps its fraction. The other two are cut towards zero, so -20.7 would be
    // stored as -20; with the fallback step of 1 they are whole anyway.
    if (p == 0)
        prefs->setRecordingThreshold (v);
    else if (p == 1)
        prefs->setCountVolume ((int) v);
    else
        prefs->setRecordingTiming ((int) v);
}

void CPKPreferencesRecordingPane::paint (juce::Graphics& g)
{
    // The line belongs to the counting-start group and is left out while that group is hidden.
    if (startOffset->isVisible())
        CPKPrefs::paintSeparator (g, getWidth(), 0.9508, 265);
}
