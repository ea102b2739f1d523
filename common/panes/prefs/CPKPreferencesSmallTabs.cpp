/*
 * Builds three short preferences pages on a common base that creates the children, owns them and
 * remembers their bounds. Each constructor adds its controls and calls setSize() last, because
 * this runs resized(), which uses the stored control pointers. There the children are put in place
 * first and the current values loaded afterwards, so every resize also refreshes the page. A click
 * or choice goes straight to the snapshot manager or the preference store; if that object is null,
 * the page is still laid out but its controls change nothing.
 */
#include "common/panes/prefs/CPKPreferencesSmallTabs.h"

#include "common/app/CPKPreferences.h"
#include "common/import/CPKSnapshotManager.h"
#include "common/panes/prefs/CPKPrefsHelpers.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"

namespace
{
constexpr juce::uint32 white = 0xFFFFFFFFu, noteGrey = 0xFFAAAAAAu;
}

// Returns a reference that stays valid as long as the page, so the pages keep its address as a
// plain pointer.
CPKToggleButton& CPKPreferencesSimplePage::addToggle (const char* name, const char* textKey, juce::Rectangle<int> bounds,
                                                      int focusOrder, juce::Button::Listener* listener)
{
    auto t = std::make_unique<CPKToggleButton> (name);
    auto& ref = *t;
    ref.setComponentID (name);
    addAndMakeVisible (ref);
    ref.setColour (juce::ToggleButton::textColourId, juce::Colour (white));
    ref.setExplicitFocusOrder (focusOrder);
    ref.setButtonText (CPKPrefs::text (textKey));
    ref.setFont (CPKPrefs::font (29));
    ref.addListener (listener);
    // Both lists refer to the same widget: places only points to it, owned keeps it alive. Moving
    // the unique_ptr does not move the widget, so ref remains valid as the vectors grow.
    places.emplace_back (&ref, bounds);
    owned.push_back (std::move (t));
    return ref;
}

// Works like addToggle() but connects no listener. The pages pass font kind 28 for headings, 29
// for captions and 30 for the grey notes.
CPKLabel& CPKPreferencesSimplePage::addLabel (const char* name, const char* textKey, juce::Rectangle<int> bounds, int fontKind,
                                              juce::Justification justification, juce::uint32 colour)
{
    auto l = std::make_unique<CPKLabel> (name);
    auto& ref = *l;
    ref.setComponentID (name);
    addAndMakeVisible (ref);
    CPKPrefs::styleLabel (ref, fontKind, justification, juce::Colour (colour));
    ref.setText (CPKPrefs::text (textKey), false);
    places.emplace_back (&ref, bounds);
    owned.push_back (std::move (l));
    return ref;
}

// Puts back the recorded bounds, so any adjustment to a child has to be made after this call, on
// every resize.
void CPKPreferencesSimplePage::placeChildren()
{
    for (auto& [c, bounds] : places)
        c->setBounds (bounds);
}

//==================================================================================================
CPKPreferencesGuitarProgramPane::CPKPreferencesGuitarProgramPane()
    : CPKPreferencesSimplePage ("PKPreferencesGuitarProgramPane"), snapshots (CPKSnapshotManager::instance())
{
    // The base has helpers for toggles and labels only, so the box and the button are registered
    // in both lists by hand. The plain pointer is taken before ownership moves into the list.
    auto box = std::make_unique<CPKComboBox> ("ComboBoxStoragePeriod");
    period = box.get();
    period->setComponentID ("ComboBoxStoragePeriod");
    addAndMakeVisible (*period);
    const auto sevenDays = CPKPrefs::text ("Preferences_GuitarProgram_Snapshot_StoragePeriod_1week");
    period->setEditableText (false);
    period->setJustificationType (juce::Justification::centredLeft);
    // Only a caption: while it shows, the selected ID is still 0.
    period->setTextWhenNothingSelected (" " + sevenDays);
    period->setTextWhenNoChoicesAvailable (" " + sevenDays);
    period->setColour (juce::ComboBox::textColourId, juce::Colour (white));
    // Keyboard order follows the layout, not the order of creation: the toggle is 1, this box 2
    // and the button 3.
    period->setExplicitFocusOrder (2);
    period->font = CPKPrefs::font (29);
    period->addListener (this);
    const char* const dayKeys[] = { "1day", "2days", "3days", "4days", "5days", "6days", "1week" };
    // The ID is the number of days itself, so it can be exchanged with saveDays directly: ID 7
    // takes the last key, "1week".
    for (int id = 1; id <= 7; ++id)
        period->addItem (" " + CPKPrefs::text (juce::String ("Preferences_GuitarProgram_Snapshot_StoragePeriod_") + dayKeys[id - 1]), id);
    // Position and width are only a start; resized() moves the box next to its label.
    places.emplace_back (period, juce::Rectangle<int> (272, 75, 210, 30));
    owned.push_back (std::move (box));

    auto button = std::make_unique<CPKTextButton> ("ButtonClearSnapshot", juce::String());
    clearNow = button.get();
    clearNow->setComponentID ("ButtonClearSnapshot");
    addAndMakeVisible (*clearNow);
    clearNow->setButtonText (CPKPrefs::text ("Preferences_GuitarProgram_Snapshot_ClearImmediately"));
    clearNow->setFont (CPKPrefs::font (29));
    clearNow->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFE2E2E2u));
    clearNow->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF2472C1u));
    clearNow->setColour (juce::TextButton::textColourOffId, juce::Colour (white));
    clearNow->setTextOffset (0, 1);
    clearNow->setExplicitFocusOrder (3);
    clearNow->addListener (this);
    places.emplace_back (clearNow, juce::Rectangle<int> (67, 119, 152, 28));
    owned.push_back (std::move (button));

    periodLabel = &addLabel ("LabelStoragePeriod", "Preferences_GuitarProgram_Snapshot_StoragePeriod", { 67, 80, 197, 24 }, 29,
                             juce::Justification::centredRight, white);
    addLabel ("LabelSnapshot", "Preferences_GuitarProgram_Snapshot", { 42, 15, 438, 24 }, 28, juce::Justification::centredLeft, white);
    clearWhenQuitting = &addToggle ("ButtonClearWhenQuitting", "Preferences_GuitarProgram_Snapshot_ClearWhenQuitting",
                                    { 64, 43, 416, 24 }, 1, this);
    clearWhenQuitting->setTooltip ("Show ");
    addLabel ("LabelSnapshotNote", "Preferences_GuitarProgram_Snapshot_StoragePeriod_Note", { 67, 159, 456, 81 }, 30,
              juce::Justification::topLeft, noteGrey);
    // Must stay last, since resized() uses the label, the box and the toggle created above.
    setSize (610, 250);
}

CPKPreferencesGuitarProgramPane::~CPKPreferencesGuitarProgramPane() = default;

void CPKPreferencesGuitarProgramPane::resized()
{
    // Comes first because the lines below read the label's left edge and the box's y and height
    // from the recorded bounds.
    placeChildren();
    // The translated text decides the label's width, with 20 pixels to spare.
    periodLabel->setSize (CPKPrefs::font (29).getStringWidth (periodLabel->getText()) + 20, periodLabel->getHeight());
    const int x = periodLabel->getRight() + 10;
    // The box is 210 wide unless it would pass the page width of 610; then it ends at 580. A text
    // 170 wide gives a label of 190, x = 67 + 190 + 10 = 267 and the full 210. A text 350 wide
    // gives x = 447, and 657 is too far, so the width is 580 - 447 = 133.
    period->setBounds (x, period->getY(), x + 210 > 610 ? 580 - x : 210, period->getHeight());
    if (snapshots == nullptr)
        return;
    // The toggle says "clear" and the manager says "save", hence the negation. It is set silently,
    // as a click would flip saveEnabled.
    clearWhenQuitting->setToggleState (! snapshots->saveEnabled, juce::dontSendNotification);
    // A stored period that no item offers stays in force and selects nothing.
    if (snapshots->saveDays >= 1 && snapshots->saveDays <= 7)
        period->setSelectedId (snapshots->saveDays, juce::sendNotificationAsync);
}

void CPKPreferencesGuitarProgramPane::comboBoxChanged (juce::ComboBox* box)
{
    // Nothing selected reads as 0, which would drop every snapshot at the next start: never stored.
    const int days = box->getSelectedId();
    // Loading a period in resized() arrives here as well and merely stores the number just read.
    if (box == period && snapshots != nullptr && days >= 1 && days <= 7)
        snapshots->saveDays = days;
}

void CPKPreferencesGuitarProgramPane::buttonClicked (juce::Button* button)
{
    if (snapshots == nullptr)
        return;
    // Deletes at once and leaves the period and the toggle as they are.
    if (button == clearNow)
        snapshots->clearSnapshots();
    else if (button == clearWhenQuitting)
        snapshots->saveEnabled = ! snapshots->saveEnabled;
}

//==================================================================================================
CPKPreferencesSievePane::CPKPreferencesSievePane()
    : CPKPreferencesSimplePage ("PKPreferencesSievePane"), prefs (CPKPreferences::instance())
{
    interlock = &addToggle ("ButtonInterlock", "Preferences_Sieve_InterlockGuitarPanAndSieve", { 64, 43, 500, 24 }, 1, this);
    showEditPane = &addToggle ("ButtonShowEditPane", "Preferences_Sieve_AutomaticallyShowEditPanel", { 64, 147, 500, 24 }, 2, this);
    addLabel ("LabelInterlockNote", "Preferences_Sieve_Detail", { 88, 74, 473, 78 }, 30, juce::Justification::topLeft, noteGrey);
    addLabel ("LabelShowEditPaneNote", "Preferences_Sieve_AutomaticallyShowEditPanel_Detail", { 88, 178, 472, 86 }, 30,
              juce::Justification::topLeft, noteGrey);
    // Runs resized(), which uses both toggle pointers, so the toggles have to exist by now.
    setSize (610, 250);
}

void CPKPreferencesSievePane::resized()
{
    placeChildren();
    if (prefs == nullptr)
        return;
    // A missing entry reads as off. Section and key must match those written in buttonClicked().
    interlock->setToggleState (prefs->getBoolValue ("SieveHelper", "Settings", "InterlockDirectionAndPan", false), juce::dontSendNotification);
    showEditPane->setToggleState (prefs->getBoolValue ("SieveHelper", "Settings", "AutoShowEditPane", false), juce::dontSendNotification);
}

void CPKPreferencesSievePane::buttonClicked (juce::Button* button)
{
    if (prefs == nullptr)
        return;
    // The toggle has already changed when this is called, so this is the new state, stored as 1 or
    // 0.
    const int state = button->getToggleState() ? 1 : 0;
    if (button == interlock)
        prefs->setIntValue ("SieveHelper", "Settings", "InterlockDirectionAndPan", state);
    else if (button == showEditPane)
        prefs->setIntValue ("SieveHelper", "Settings", "AutoShowEditPane", state);
}

//==================================================================================================
CPKPreferencesMusicPlayerPane::CPKPreferencesMusicPlayerPane()
    : CPKPreferencesSimplePage ("PKPreferencesMusicPlayerPane"), prefs (CPKPreferences::instance())
{
    const auto centredLeft = juce::Justification::centredLeft, topLeft = juce::Justification::topLeft;
    autoPitch = &addToggle ("ButtonAutoPitchOn", "Preferences_Player_AutomaticallyEnablePitchFunction", { 64, 43, 500, 24 }, 1, this);
    addLabel ("LabelPitch", "Preferences_Player_Pitch", { 42, 15, 300, 24 }, 28, centredLeft, white);
    autoTempo = &addToggle ("ButtonAutoTempoOn", "Preferences_Player_AutomaticallyEnableTempoFunction", { 64, 206, 500, 24 }, 2, this);
    addLabel ("LabelTempo", "Preferences_Player_Tempo", { 42, 178, 300, 24 }, 28, centredLeft, white);
    addLabel ("LabelAutoPitchOnNote", "Preferences_Player_AutomaticallyEnablePitchFunction_Detail", { 88, 67, 450, 72 }, 30, topLeft, noteGrey);
    addLabel ("LabelAutoTempoOnNote", "Preferences_Player_AutomaticallyEnableTempoFunction_Detail", { 88, 229, 450, 72 }, 30, topLeft, noteGrey);
    // The two per-song switches overlap the notes: the pitch note spans y 67 to 139 and its switch
    // 110 to 134. Children added later lie in front, so these are created after the labels.
    pitchPerSong = &addToggle ("ButtonGlobalPitchChange", "Preferences_Player_SavePitchChangeToASong", { 64, 110, 500, 24 }, 1, this);
    tempoPerSong = &addToggle ("ButtonTempoPitchChange", "Preferences_Player_SaveTimeChangeToASong", { 64, 272, 500, 24 }, 1, this);
    setSize (610, 330);
}

void CPKPreferencesMusicPlayerPane::resized()
{
    placeChildren();
    if (prefs == nullptr)
        return;
    // Loaded without notification, so that showing a setting does not write it back.
    autoPitch->setToggleState (prefs->getBoolValue ("Player", "Settings", "AutoPitchOn", false), juce::dontSendNotification);
    autoTempo->setToggleState (prefs->getBoolValue ("Player", "Settings", "AutoTempoOn", false), juce::dontSendNotification);
    // The switches say "keep it with each song", the settings "one for all songs".
    pitchPerSong->setToggleState (! prefs->getGlobalPitchChange(), juce::dontSendNotification);
    // Negated here and again in buttonClicked(); the two places must change together.
    tempoPerSong->setToggleState (! prefs->getGlobalTempoChange(), juce::dontSendNotification);
}

void CPKPreferencesMusicPlayerPane::paint (juce::Graphics& g) { CPKPrefs::paintSeparator (g, getWidth(), 0.9, 155); }

void CPKPreferencesMusicPlayerPane::buttonClicked (juce::Button* button)
{
    if (prefs == nullptr)
        return;
    // The state after the click. The automatic switches store it as it is, the per-song ones
    // inverted: turning "per song" on for pitch calls setGlobalPitchChange (false). No refresh
    // follows, because no control here depends on another.
    const bool on = button->getToggleState();
    if (button == autoPitch)
        prefs->setIntValue ("Player", "Settings", "AutoPitchOn", on ? 1 : 0);
    else if (button == autoTempo)
        prefs->setIntValue ("Player", "Settings", "AutoTempoOn", on ? 1 : 0);
    else if (button == pitchPerSong)
        prefs->setGlobalPitchChange (! on);
    else if (button == tempoPerSong)
        prefs->setGlobalTempoChange (! on);
}
