#include "common/debug/CPKDebugStyle.h"

#include "common/gui/CPKDialogService.h"

namespace CPKDebugStyle
{
void dressLabel (juce::Label& label, float fontHeight, bool bold)
{
    label.setFont (juce::Font (fontHeight, bold ? juce::Font::bold : juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    // The skin's label colour is light; on these white pages the text must be black to be read.
    label.setColour (juce::Label::textColourId, juce::Colours::black);
}

std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, float fontHeight, bool bold)
{
    auto label = std::make_unique<juce::Label> (name, text);
    dressLabel (*label, fontHeight, bold);
    return label;
}

void dressTextEditor (juce::TextEditor& editor)
{
    editor.setMultiLine (false, true);
    editor.setReturnKeyStartsNewLine (false);
    editor.setReadOnly (false);
    editor.setScrollbarsShown (true);
    editor.setCaretVisible (true);
    editor.setPopupMenuEnabled (true);
    editor.setText ({}, true);
}
} // namespace CPKDebugStyle

CPKDebugLink::CPKDebugLink (const juce::String& caption, const juce::String& target, std::function<void()> opener)
    : juce::HyperlinkButton (caption, juce::URL()), address (target), open (std::move (opener))
{
    setName (caption);
    setTooltip (address);
}

void CPKDebugLink::clicked()
{
    if (open)
        open();
    else
        CPKDialogService::get().openUrl (address);
}
