#pragma once

#include "common/widgets/CPKLabel.h"

#include <functional>
#include <memory>

class CPKOSTextEditorListener
{
public:
    virtual ~CPKOSTextEditorListener() = default;
    virtual void osTextEditorTextChanged (juce::TextEditor&) {}
    virtual void osTextEditorReturnKeyPressed (juce::TextEditor&) {}
    virtual void osTextEditorEscapeKeyPressed (juce::TextEditor&) {}
    virtual void osTextEditorFocusLost (juce::TextEditor&) {}
};

// A label edited in place in a text editor of its own, which lives in a temporary top-level window
// of its own over the label while the edit lasts; the edit is reported to one listener as well as
// to the label's usual listeners.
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
    // While editing the wheel ends the edit unchanged; otherwise it goes on to the parent, so that
    // a list built of these labels scrolls under the pointer.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    void inputAttemptWhenModal() override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    CPKOSTextEditorListener* listener = nullptr;
    bool offsetEditor = false;
    bool allowEmptyText = true;

    // Where a key that the in-place editor does not use goes on. The editor's window has nothing
    // behind it, so without a route Ctrl+Q or a menu key typed in the field is lost; the GUI layer
    // sets this to treat the key as one pressed on the label in its own window (the label's
    // window, the menu keys, the program's shortcuts). True when the key was used. Message thread.
    static std::function<bool (const juce::KeyPress&, juce::Component& label)> unusedKeyRoute;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    class WheelWatcher;
    class InPlaceEditor;

    // Where the editor goes: over the label, one pixel higher with `offsetEditor`; in screen
    // coordinates once it has a window of its own.
    void placeEditor();
    void endEditByWheel();
    // The label's own listeners hear of the edit at once, on this thread.
    void tellLabelListeners();

    std::unique_ptr<juce::TextEditor> editor;
    std::unique_ptr<WheelWatcher> wheelWatcher;
    juce::String savedText;
    bool focusLossGuard = false;
    bool outsideClickCommit = false;
};
