#include "common/widgets/CPKOSTextEditor.h"

#include "common/widgets/CPKTextField.h"

// The wheel over the editor's own window never reaches the label beneath it. The edit ends on the
// next turn of the message loop, not inside the editor's own event, which would delete the editor's
// window while its event is still being handled.
class CPKOSTextEditor::WheelWatcher : public juce::MouseListener
{
public:
    explicit WheelWatcher (CPKOSTextEditor& o) : owner (&o) {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override
    {
        juce::MessageManager::callAsync ([label = owner] {
            if (label != nullptr)
                label->endEditByWheel();
        });
    }

private:
    juce::Component::SafePointer<CPKOSTextEditor> owner;
};

// The editor keeps every key it uses (text, Ctrl+A/C/V/X/Z, the caret keys, Return and Escape);
// the others go on as they would from an editor inside the label.
class CPKOSTextEditor::InPlaceEditor : public CPKTextField
{
public:
    explicit InPlaceEditor (CPKOSTextEditor& o) : CPKTextField (o.getName()), owner (&o) {}
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (CPKTextField::keyPressed (key))
            return true;
        return owner != nullptr && unusedKeyRoute && unusedKeyRoute (key, *owner);
    }

private:
    juce::Component::SafePointer<CPKOSTextEditor> owner;
};

std::function<bool (const juce::KeyPress&, juce::Component&)> CPKOSTextEditor::unusedKeyRoute;

CPKOSTextEditor::CPKOSTextEditor (const juce::String& componentName, const juce::String& text) : CPKLabel (componentName, text) {}

juce::TextEditor* CPKOSTextEditor::createEditorComponent()
{
    auto* e = new InPlaceEditor (*this);
    dressEditor (*e);
    return e;
}

CPKOSTextEditor::~CPKOSTextEditor()
{
    if (editor != nullptr && wheelWatcher != nullptr)
        editor->removeMouseListener (wheelWatcher.get());
    editor.reset();
}

void CPKOSTextEditor::setText (const juce::String& text, bool broadcast)
{
    if (editor != nullptr)
        editor->setText (text, broadcast);
    else
        CPKLabel::setText (text, broadcast);
}

void CPKOSTextEditor::showInPlaceEditor()
{
    if (editor != nullptr)
        return;
    savedText = getText();
    juce::Label::setText ({}, juce::dontSendNotification);
    editor.reset (createEditorComponent());
    addAndMakeVisible (editor.get());
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    editor->setMultiLine (false, false);
    editor->setReturnKeyStartsNewLine (false);
    editor->setReadOnly (false);
    editor->setCaretVisible (true);
    editor->addListener (this);
    if (wheelWatcher == nullptr)
        wheelWatcher = std::make_unique<WheelWatcher> (*this);
    editor->addMouseListener (wheelWatcher.get(), false);
    editor->applyFontToAllText (getFont());
    editor->setText (savedText, false);
    editor->selectAll();
    editor->toFront (true);
    if (offsetEditor)
        setTopLeftPosition (getX() - 2, getY() - 1);
    resized();

    // A window of its own keeps the editor whole over whatever clips the label (a table cell, a
    // viewport) and in front of its neighbours. Only a label on the screen has a place to put it.
    const bool focusedBeforeTheMove = editor->hasKeyboardFocus (false);
    if (isShowing())
    {
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        placeEditor();
        editor->setVisible (true);
        editor->toFront (true);
    }
    // Moving the editor out of the label takes the focus from it once, and the editor hears of it
    // later: that loss is not the user's. An editor that had no focus to lose loses none.
    focusLossGuard = focusedBeforeTheMove || ! editor->isOnDesktop();
    repaint();
    editor->grabKeyboardFocus();
}

void CPKOSTextEditor::placeEditor()
{
    if (editor == nullptr)
        return;
    const juce::Rectangle<int> area (0, offsetEditor ? -1 : 0, getWidth(), getHeight());
    editor->setBounds (editor->isOnDesktop() ? localAreaToGlobal (area) : area);
}

void CPKOSTextEditor::hideInPlaceEditor (bool discard)
{
    if (editor == nullptr)
    {
        juce::Label::hideEditor (discard);
        return;
    }
    if (discard)
        editor->setText (savedText, false);
    auto typed = editor->getText();
    const bool hadFocus = editor->hasKeyboardFocus (true);
    editor->removeListener (this);
    editor->removeMouseListener (wheelWatcher.get());
    editor.reset();
    if (offsetEditor)
        setTopLeftPosition (getX() + 2, getY() + 1);
    if (typed.isEmpty() && ! allowEmptyText)
        typed = savedText;
    CPKLabel::setText (typed, false);
    repaint();
    resized();
    // An editor inside the label would hand the focus back to the label's window as it goes; one
    // in its own window leaves that window without a focus unless it is handed back here.
    if (hadFocus && isShowing())
        grabKeyboardFocus();
}

void CPKOSTextEditor::mouseDown (const juce::MouseEvent& e)
{
    juce::Label::mouseDown (e);
    if (isEnabled())
        showInPlaceEditor();
}

void CPKOSTextEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (editor == nullptr)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    endEditByWheel();
}

void CPKOSTextEditor::endEditByWheel()
{
    if (editor == nullptr)
        return;
    editor->setText (savedText, false);
    hideInPlaceEditor (true);
    tellLabelListeners();
}

void CPKOSTextEditor::tellLabelListeners()
{
    // A listener may rebuild what holds the label (a renamed tree node), deleting it.
    juce::Component::SafePointer<CPKOSTextEditor> safe (this);
    callChangeListeners();
    if (safe != nullptr)
        repaint();
}

void CPKOSTextEditor::paint (juce::Graphics& g) { CPKLabel::paint (g); }

void CPKOSTextEditor::focusGained (FocusChangeType cause)
{
    if (editor != nullptr)
        editor->grabKeyboardFocus();
    else
        juce::Label::focusGained (cause);
}

void CPKOSTextEditor::focusLost (FocusChangeType cause)
{
    // The focus going over to the label's own editor does not end the edit.
    if (editor != nullptr && ! editor->hasKeyboardFocus (true))
        hideInPlaceEditor (false);
    else if (editor == nullptr)
        juce::Label::focusLost (cause);
}

void CPKOSTextEditor::resized()
{
    juce::Label::resized();
    placeEditor();
}

void CPKOSTextEditor::inputAttemptWhenModal()
{
    if (editor == nullptr)
    {
        juce::Label::inputAttemptWhenModal();
        return;
    }
    if (! editor->isVisible())
        return;
    outsideClickCommit = true;
    textEditorReturnKeyPressed (*editor);
    outsideClickCommit = false;
}

void CPKOSTextEditor::textEditorTextChanged (juce::TextEditor& e)
{
    if (listener != nullptr)
        listener->osTextEditorTextChanged (e);
}

void CPKOSTextEditor::textEditorReturnKeyPressed (juce::TextEditor& e)
{
    if (&e != editor.get())
    {
        juce::Label::textEditorReturnKeyPressed (e);
        return;
    }
    if (listener != nullptr)
        listener->osTextEditorReturnKeyPressed (e);
    hideInPlaceEditor (false);
    tellLabelListeners();
}

void CPKOSTextEditor::textEditorEscapeKeyPressed (juce::TextEditor& e)
{
    if (&e != editor.get())
    {
        juce::Label::textEditorEscapeKeyPressed (e);
        return;
    }
    if (listener != nullptr)
        listener->osTextEditorEscapeKeyPressed (e);
    // Escape takes the edit back: nothing was changed, so the label's listeners hear nothing.
    hideInPlaceEditor (true);
}

void CPKOSTextEditor::textEditorFocusLost (juce::TextEditor& e)
{
    if (&e != editor.get())
    {
        juce::Label::textEditorFocusLost (e);
        return;
    }
    if (focusLossGuard)
    {
        focusLossGuard = false;
        return;
    }
    // The loss is told after the event: a focus that came back meanwhile (the label passing its own
    // focus on to the editor) was never lost.
    if (e.hasKeyboardFocus (true))
        return;
    if (listener != nullptr)
        listener->osTextEditorFocusLost (e);
    hideInPlaceEditor (false);
    tellLabelListeners();
}
