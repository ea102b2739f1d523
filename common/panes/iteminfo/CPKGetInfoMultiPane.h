#pragma once

#include "common/panes/iteminfo/CPKItemInfoButtonLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKComboBox;
class CPKLabel;
class CPKLibData;
class CPKLibraryManager;
class CPKTextButton;
class CPKTextEditor;
class CPKToggleButton;

// Get Info of several items at once: each field shows the items' common value (empty when they
// differ) and has a box; OK writes the ticked fields into every item.
class CPKGetInfoMultiPane : public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::ComboBox::Listener,
                            public juce::Button::Listener
{
public:
    // Holds one counted reference to each item while it lives.
    explicit CPKGetInfoMultiPane (const std::vector<CPKLibData*>& items);
    ~CPKGetInfoMultiPane() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    // Writes the ticked fields into the items, then ends the dialog with 1.
    void applyChanges();
    bool isSongsOnly() const;
    const std::vector<CPKLibData*>& getItems() const noexcept { return items; }

    // One editable field: attribute, value editor and box (tests drive them by attribute).
    struct Field
    {
        juce::String attribute;
        juce::TextEditor* editor = nullptr;
        CPKToggleButton* box = nullptr;
    };
    const std::vector<Field>& getFields() const noexcept { return fields; }
    juce::TextEditor* getEditor (const juce::String& attribute) const;
    CPKToggleButton* getBox (const juce::String& attribute) const;
    CPKComboBox* getCompilationCombo() const noexcept { return compilationCombo; }
    CPKToggleButton* getCompilationBox() const noexcept { return compilationBox; }
    CPKTextButton* getOkButton() const noexcept { return okButton; }
    CPKTextButton* getCancelButton() const noexcept { return cancelButton; }

private:
    void setUpChildren();
    void showCommonValues();
    void showCommonValue (juce::TextEditor* editor, const juce::String& attribute);
    static bool isCountAttribute (const juce::String& attribute);

    CPKLibraryManager* libraryManager = nullptr;
    std::vector<CPKLibData*> items;
    CPKItemInfoButtonLook<CPKLookAndFeel> buttonLook;
    std::unique_ptr<juce::Image> background;
    // The 44 children, in creation order; the page owns them.
    juce::OwnedArray<juce::Component> children;
    std::vector<Field> fields;
    std::vector<juce::Label*> labels;
    CPKComboBox* compilationCombo = nullptr;
    CPKToggleButton* compilationBox = nullptr;
    CPKTextButton *okButton = nullptr, *cancelButton = nullptr;
};
