#pragma once

#include "common/engine/CPKEffectListener.h"

#include "common/debug/CPKDebugStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKEffectManager;

// The developer window's editor of the HD reverbs' voicing: per Reverb parameter a usable flag,
// a user-facing name, the value's slider and text, and the reverb name, with Load and Save of
// voicing files (*.calyx). It works only while the Reverb module plays HD-ROOM.
//
// Threads: message thread; a model change may be announced on another thread and only posts the
// page a message.
class CPKDebugCalyxPane : public juce::Component,
                          public juce::Slider::Listener,
                          public juce::TextEditor::Listener,
                          public CPKEffectListener,
                          public juce::Button::Listener,
                          public juce::MessageListener
{
public:
    static constexpr int modelChangeMessageId = 0x1233210;
    static constexpr int reverbModule = 8;
    static constexpr int hdRoomModel = 12;

    CPKDebugCalyxPane();
    ~CPKDebugCalyxPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleMessage (const juce::Message& message) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void calyxVoicingChanged (CPKEffectManager*) override { refresh(); }
    void modelChanged (CPKEffectManager*, int, int) override;
    void buttonClicked (juce::Button* button) override;

    void refresh();
    // Whether the Reverb module of the current guitar program plays HD-ROOM.
    static bool isHdRoomSelected();
    // A voicing document: UTF-8, CR LF line ends, the declaration, an empty line, the element.
    static juce::String voicingDocumentText (const juce::XmlElement& element);

    int getNumRows() const noexcept { return static_cast<int> (sliders.size()); }
    juce::ToggleButton* getRowToggle (int row) const { return toggles.at (static_cast<size_t> (row)).get(); }
    juce::TextEditor* getRowNameEditor (int row) const { return nameEditors.at (static_cast<size_t> (row)).get(); }
    juce::Slider* getRowSlider (int row) const { return sliders.at (static_cast<size_t> (row)).get(); }
    juce::Label* getRowNameLabel (int row) const { return nameLabels.at (static_cast<size_t> (row)).get(); }
    juce::Label* getRowValueLabel (int row) const { return valueLabels.at (static_cast<size_t> (row)).get(); }
    juce::TextEditor* getReverbNameEditor() const noexcept { return reverbNameEditor.get(); }
    juce::TextButton* getLoadButton() const noexcept { return loadButton.get(); }
    juce::TextButton* getSaveButton() const noexcept { return saveButton.get(); }
    // The 13 fixed children in creation order (1 to 13 is 0 to 12 here).
    juce::Component* getFixedChild (int index) const noexcept;

private:
    CPKDebugLookScope lookScope { *this };
    void buildRows();
    void load();
    void save();

    CPKEffectManager* engine = nullptr;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<juce::TextEditor>> nameEditors;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<juce::Label>> nameLabels;
    std::vector<std::unique_ptr<juce::Label>> valueLabels;

    std::unique_ptr<juce::GroupComponent> instructionsGroup;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::TextButton> loadButton;
    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<juce::Label> reverbNameLabel;
    std::unique_ptr<juce::TextEditor> reverbNameEditor;
    std::unique_ptr<juce::Label> parameterNameLabel;
    std::unique_ptr<juce::Label> hdRoomNoteLabel;
    std::unique_ptr<juce::Label> fileLabel;
    std::unique_ptr<juce::Label> checkLine;
    std::unique_ptr<juce::Label> decideLine;
    std::unique_ptr<juce::Label> limitLine;
    std::unique_ptr<juce::Label> reopenNoteLabel;
};
