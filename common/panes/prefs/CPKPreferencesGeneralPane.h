#pragma once

#include "common/app/CPKPreferencesListener.h"
#include "common/widgets/CPKOSTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class CPKAutoloadManager;
class CPKComboBox;
class CPKGuiManager;
class CPKTextButton;
class CPKToggleButton;

// The general page's controls: start-up loading, knob operation, the tab-search address and the
// view options. A change is stored at once; any change of any preference re-reads every control.
class CPKPreferencesGeneralContent : public juce::Component,
                                     public CPKOSTextEditorListener,
                                     public CPKPreferencesListener,
                                     public juce::Button::Listener,
                                     public juce::ComboBox::Listener
{
public:
    CPKPreferencesGeneralContent();
    ~CPKPreferencesGeneralContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void updateFromPreferences();

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    // [any] On the message thread the controls follow at once; another thread's write is posted.
    void preferenceChanged (CPKPreferences*, const juce::String&, const juce::String&, const juce::String&) override;

    void osTextEditorTextChanged (juce::TextEditor& editor) override;
    void osTextEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void osTextEditorReturnKeyPressed (juce::TextEditor&) override { editSessionOpen = false; }
    void osTextEditorFocusLost (juce::TextEditor& editor) override;

    // Named children, for tests.
    juce::Component* child (const juce::String& name) const { return findChildWithID (name); }

private:
    void setupControls();
    void restoreDefaultTabSearchUrl();
    CPKToggleButton* addToggle (std::unique_ptr<CPKToggleButton>& member, const char* name, int focusOrder);
    CPKLabel* addLabel (std::unique_ptr<CPKLabel>& member, const char* name);

    CPKPreferences* prefs = nullptr;
    CPKGuiManager* gui = nullptr;
    CPKAutoloadManager* autoload = nullptr;

    std::unique_ptr<CPKToggleButton> askWhenDeleting, showHints, askPerformance;
    std::unique_ptr<CPKComboBox> knobMode;
    std::unique_ptr<CPKToggleButton> autoloadSong, autoloadGuitar, autoloadSieve;
    std::unique_ptr<CPKLabel> knobLabel, startUpLabel, basicLabel, viewLabel;
    std::unique_ptr<CPKToggleButton> autoStart;
    std::unique_ptr<CPKLabel> autoStartNote, tabSearchLabel;
    std::unique_ptr<CPKTextButton> initializeUrl;
    std::unique_ptr<CPKOSTextEditor> urlField;
    std::unique_ptr<CPKToggleButton> alwaysAmpEdit, askGuitarOverwrite, askSieveOverwrite;

    // The stored address when the present edit of the field began: Escape puts it back.
    juce::String urlBeforeEdit;
    bool editSessionOpen = false;
    std::atomic<bool> refreshPosted { false };
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

// The general tab: the content in a vertical scroll view as high as the main window allows.
class CPKPreferencesGeneralPane : public juce::Component
{
public:
    CPKPreferencesGeneralPane();
    ~CPKPreferencesGeneralPane() override;
    void resized() override;

    CPKPreferencesGeneralContent& getContent() const { return *content; }
    // The page height for a main window of `mainHeight` (the whole content without one).
    static int visibleHeightFor (int mainHeight);

private:
    std::unique_ptr<juce::Viewport> viewport;
    CPKPreferencesGeneralContent* content = nullptr;   // owned by the viewport
};
