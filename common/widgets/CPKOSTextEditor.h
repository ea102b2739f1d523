#pragma once

#include "common/widgets/CPKLabel.h"

class CPKOSTextEditorListener
{
public:
    virtual ~CPKOSTextEditorListener() = default;
    virtual void osTextEditorTextChanged (juce::TextEditor&) {}
    virtual void osTextEditorReturnKeyPressed (juce::TextEditor&) {}
    virtual void osTextEditorEscapeKeyPressed (juce::TextEditor&) {}
    virtual void osTextEditorFocusLost (juce::TextEditor&) {}
};

// A label edited in place in a text editor of its own; the edit is reported to one listener as
// well as to the label's usual listeners.
class CPKOSTextEditor : public CPKLabel
{
public:
    CPKOSTextEditor (const juce::String& componentName = {}, const juce::String& text = {});
    ~CPKOSTextEditor() override;

    virtual void showInPlaceEditor();
    virtual void hideInPlaceEditor (bool discard);
    void setText (const juce::String& text, bool broadcast) override;
    bool isCommittingFromOutsideClick() const noexcept { return outsideClickCommit; }
    juce::TextEditor* getInPlaceEditor() const noexcept { return editor.get(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void paint (juce::Graphics& g) override;
    void focusLost (FocusChangeType) override {}
    void resized() override;
    void inputAttemptWhenModal() override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    CPKOSTextEditorListener* listener = nullptr;
    bool offsetEditor = false;
    bool allowEmptyText = true;

private:
    std::unique_ptr<juce::TextEditor> editor;
    juce::String savedText;
    bool focusLossGuard = false;
    bool outsideClickCommit = false;
};
