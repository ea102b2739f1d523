#pragma once

#include "common/debug/CPKDebugStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The developer window's second library list: the list view of the library-tree node selected
// when the page was built, made once by the main window's own factory, under a "Choose..." button
// and a search field that do nothing.
class CPKDebugListPane : public juce::Component, public juce::TextEditor::Listener, public juce::Button::Listener
{
public:
    CPKDebugListPane();
    ~CPKDebugListPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button*) override {}
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}

    juce::Component* getListView() const noexcept { return listView.get(); }
    juce::TextButton* getChooseButton() const noexcept { return chooseButton.get(); }
    juce::TextEditor* getSearchEditor() const noexcept { return searchEditor.get(); }

    // The dark ground the list view stands on, as in the main window's list pane.
    static constexpr juce::uint32 listGroundArgb = 0xFF202020;

private:
    CPKDebugLookScope lookScope { *this };
    std::unique_ptr<juce::Component> listView;
    std::unique_ptr<juce::TextButton> chooseButton;
    std::unique_ptr<juce::TextEditor> searchEditor;
    const juce::Colour listGround { listGroundArgb };
};
