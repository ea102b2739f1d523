#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibraryListener.h"
#include "common/online/CPKSearchManager.h"
#include "common/player/CPKAudioPlayerManagerListener.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/widgets/CPKOSTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKEffectManager;
class CPKLabel;
class CPKLibraryManager;
class CPKPitchKnob;
class CPKPlayerDisplayPane;
class CPKPreferences;
class CPKTempoKnob;
class CPKTextButton;

// The strip at the top of the player area (812 x 69): previous, play, next and record, the tempo
// and pitch knobs with their switches, the Sieve switch and edit button, the search field, and
// the player display in the middle. It keeps no state of its own: every refresh rebuilds the
// widgets from the player, the engine, the GUI manager and the search manager. Notifications from
// any thread only post a refresh message; the refresh runs on the message thread.
class CPKPlayerTransportPane : public juce::Component,
                               public CPKOSTextEditorListener,
                               public CPKAudioPlayerManagerListener,
                               public CPKSearchListener,
                               public CPKLibraryListener,
                               public CPKEffectListener,
                               public CPKGuiManagerListener,
                               public juce::Button::Listener,
                               public juce::Slider::Listener,
                               public juce::MessageListener
{
public:
    static constexpr int height = 69;
    static constexpr int refreshMessageId = 0x1233210;
    static constexpr int playCommand = 200, recordCommand = 201, nextCommand = 204, previousCommand = 205;

    CPKPlayerTransportPane();
    ~CPKPlayerTransportPane() override;

    // [message] Hands the text to the search manager; with updateEditor also shows it in the field.
    void setSearchText (const juce::String& text, bool updateEditor);
    // The search manager's text (the last text handed over when there is no search manager).
    juce::String getSearchText() const;
    // What the search field shows.
    juce::String getCommittedSearchText() const;

    // [message]
    void updateControls();
    void updatePlayAndRecordButtons();
    void showPitch();
    void showTempo();
    void togglePitchChange();
    void toggleTempoChange();
    void toggleSieve();
    void toggleSieveEditPanel();
    void applyTempoKnob();
    void applyPitchKnob();

    // The knob texts for a pitch in cents and a tempo in percent.
    juce::String pitchText (double cents) const;
    juce::String tempoText (double percent) const;

    // Children, for the layout's users and tests.
    CPKTextButton* getButton (const juce::String& componentName) const;
    CPKPitchKnob& getPitchKnob() const noexcept { return *pitchKnob; }
    CPKTempoKnob& getTempoKnob() const noexcept { return *tempoKnob; }
    CPKOSTextEditor& getSearchField() const noexcept { return *searchField; }
    CPKPlayerDisplayPane& getDisplayPane() const noexcept { return *displayPane; }
    int getRefreshCount() const noexcept { return refreshCount; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void sliderValueChanged (juce::Slider* s) override;
    void handleMessage (const juce::Message& m) override;

    // [any] Each posts one refresh.
    void songUnloaded (CPKAudioPlayerManager*) override { postRefresh(); }
    void playStateChanged (CPKAudioPlayerManager*, int) override { postRefresh(); }
    void recordStateChanged (CPKAudioPlayerManager*, int) override { postRefresh(); }
    void selectedLibraryChanged (CPKLibraryManager*) override;
    void sieveEnabled (CPKEffectManager*) override { postRefresh(); }
    void sieveBypassed (CPKEffectManager*) override { postRefresh(); }
    void knobModeChanged (CPKGuiManager*) override { postRefresh(); }
    void sieveEditPanelShownChanged (CPKGuiManager*) override { postRefresh(); }
    void searchTextChanged (CPKSearchManager*, const juce::String& text) override;

    void osTextEditorTextChanged (juce::TextEditor& editor) override;
    void osTextEditorReturnKeyPressed (juce::TextEditor& editor) override;

private:
    void postRefresh() { postMessage (new CPKPostedMessage (refreshMessageId)); }
    void loadPicturesCommandsAndHints();
    void setRow (CPKTextButton& b, int row);
    void toggleChange (CPKTextButton& button, void (CPKAudioPlayerManager::*setEnabled) (bool) noexcept);
    // With the Auto preference on, a knob move switches its change on; the button follows the switch.
    void followKnobChange (const char* autoKey, CPKTextButton& button, bool changeEnabled,
                           void (CPKAudioPlayerManager::*setEnabled) (bool) noexcept);

    CPKPreferences* preferences;
    CPKGuiManager* guiManager;
    CPKEffectManager* effects;
    CPKLibraryManager* libraryManager;
    CPKAudioPlayerManager* player;
    CPKSearchManager* search;
    juce::Image* background = nullptr;
    std::unique_ptr<CPKOSTextEditor> searchField;
    std::unique_ptr<CPKPlayerDisplayPane> displayPane;
    std::unique_ptr<CPKLabel> searchLabel;
    std::unique_ptr<CPKTextButton> buttonPlay, buttonPrev, buttonNext, buttonRec;
    std::unique_ptr<CPKTempoKnob> tempoKnob;
    std::unique_ptr<CPKPitchKnob> pitchKnob;
    std::unique_ptr<CPKTextButton> buttonPitch, buttonTempo, buttonSieve, buttonSieveEdit;
    juce::String lastSearchText;
    int refreshCount = 0;
};
