#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKComboBox;
class CPKLabel;
class CPKPreferences;
class CPKSnapshotManager;
class CPKTextButton;
class CPKToggleButton;

// What the three short pages share: named children placed at fixed bounds, labels and toggles in
// the pages' fonts and colours, found again by name.
class CPKPreferencesSimplePage : public juce::Component
{
public:
    explicit CPKPreferencesSimplePage (const juce::String& name) : juce::Component (name) {}
    juce::Component* child (const juce::String& name) const { return findChildWithID (name); }

protected:
    CPKToggleButton& addToggle (const char* name, const char* textKey, juce::Rectangle<int> bounds, int focusOrder,
                                juce::Button::Listener* listener);
    CPKLabel& addLabel (const char* name, const char* textKey, juce::Rectangle<int> bounds, int fontKind,
                        juce::Justification justification, juce::uint32 colour);
    // Every child at its fixed place.
    void placeChildren();

    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> places;
};

// Snapshots of guitar programs: how many days they are kept, whether they go when the program closes,
// and deleting them all now. The values live in the snapshot manager, which stores them at shutdown.
class CPKPreferencesGuitarProgramPane : public CPKPreferencesSimplePage,
                                        public juce::ComboBox::Listener,
                                        public juce::Button::Listener
{
public:
    CPKPreferencesGuitarProgramPane();
    ~CPKPreferencesGuitarProgramPane() override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

private:
    CPKSnapshotManager* snapshots = nullptr;
    CPKComboBox* period = nullptr;
    CPKTextButton* clearNow = nullptr;
    CPKLabel* periodLabel = nullptr;
    CPKToggleButton* clearWhenQuitting = nullptr;
};

// Two switches that tie the Sieve function to the mixer's pan and to its edit panel.
class CPKPreferencesSievePane : public CPKPreferencesSimplePage, public juce::Button::Listener
{
public:
    CPKPreferencesSievePane();
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    CPKPreferences* prefs = nullptr;
    CPKToggleButton* interlock = nullptr;
    CPKToggleButton* showEditPane = nullptr;
};

// Pitch and tempo change: switch on by itself when the knob turns, and keep the setting per song.
class CPKPreferencesMusicPlayerPane : public CPKPreferencesSimplePage, public juce::Button::Listener
{
public:
    CPKPreferencesMusicPlayerPane();
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    CPKPreferences* prefs = nullptr;
    CPKToggleButton* autoPitch = nullptr;
    CPKToggleButton* autoTempo = nullptr;
    CPKToggleButton* pitchPerSong = nullptr;
    CPKToggleButton* tempoPerSong = nullptr;
};
