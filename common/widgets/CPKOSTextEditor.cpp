#include "common/widgets/CPKOSTextEditor.h"

CPKOSTextEditor::CPKOSTextEditor (const juce::String& componentName, const juce::String& text) : CPKLabel (componentName, text) {}

CPKOSTextEditor::~CPKOSTextEditor() { editor.reset(); }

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
    editor->applyFontToAllText (getFont());
    editor->setText (savedText, false);
    editor->selectAll();
    if (offsetEditor)
        setTopLeftPosition (getX() - 2, getY() - 1);
    resized();

    repaint();
    editor->grabKeyboardFocus();
}

void CPKOSTextEditor::hideInPlaceEditor (bool discard)
{
    if (editor == nullptr)
        return;
    auto typed = editor->getText();
    editor->removeListener (this);
    editor.reset();
    if (offsetEditor)
        setTopLeftPosition (getX() + 2, getY() + 1);
    if (discard || (typed.isEmpty() && ! allowEmptyText))
        typed = savedText;
    juce::Label::setText (typed, juce::sendNotificationSync);
    repaint();
}

void CPKOSTextEditor::mouseDown (const juce::MouseEvent& e)
{
    juce::Label::mouseDown (e);
    if (isEnabled())
        showInPlaceEditor();
}

void CPKOSTextEditor::paint (juce::Graphics& g) { CPKLabel::paint (g); }

void CPKOSTextEditor::resized()
{
    juce::Label::resized();
    if (editor != nullptr)
        editor->setBounds (0, offsetEditor ? -1 : 0, getWidth(), getHeight());
}

void CPKOSTextEditor::inputAttemptWhenModal()
{
    if (editor == nullptr)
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
    if (listener != nullptr)
        listener->osTextEditorReturnKeyPressed (e);
    hideInPlaceEditor (false);
}

void CPKOSTextEditor::textEditorEscapeKeyPressed (juce::TextEditor& e)
{
    if (listener != nullptr)
        listener->osTextEditorEscapeKeyPressed (e);
    hideInPlaceEditor (true);
}

void CPKOSTextEditor::textEditorFocusLost (juce::TextEditor& e)
{
    // The editor loses the focus once while it is being set up; that loss is not the user's.
    if (focusLossGuard)
    {
        focusLossGuard = false;
        return;
    }
    if (listener != nullptr)
        listener->osTextEditorFocusLost (e);
    hideInPlaceEditor (false);
}
