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

void CPKDebugLink::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto colour = findColour (textColourId);
    if (! isEnabled())
        colour = colour.withMultipliedAlpha (0.4f);
    else if (highlighted)
        colour = colour.darker (down ? 1.3f : 0.4f);
    g.setColour (colour);
    const auto area = getLocalBounds().reduced (1, 0);
    constexpr float narrowest = 0.7f; // the toolkit's own limit for squeezing a line
    juce::Font font (14.0f, juce::Font::underlined);
    const auto text = getButtonText();
    const float wide = font.getStringWidthFloat (text);
    if (wide > (float) area.getWidth() && wide > 0.0f)
    {
        const float squeeze = (float) area.getWidth() / wide;
        font.setHorizontalScale (std::max (narrowest, squeeze));
        if (squeeze < narrowest)
            font.setHeight (14.0f * squeeze / narrowest);
    }
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centred, false);
}

void CPKDebugLink::clicked()
{
    if (open)
        open();
    else
        CPKDialogService::get().openUrl (address);
}
