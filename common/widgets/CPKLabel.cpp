/*
 * Draws a label's text, shadow and outline itself and keeps its tooltip composed from a hint and a
 * text. Calls that JUCE's Label also offers pass through here first, to turn "##" into line breaks
 * or to keep the tooltip in step with the enabled state. Hovering works by changing the label's
 * own colours in the mouse handlers, which paint then reads back.
 */
#include "common/widgets/CPKLabel.h"

#include "common/widgets/CPKTextField.h"

CPKLabel::CPKLabel (const juce::String& componentName, const juce::String& text) : juce::Label (componentName, text) {}

void CPKLabel::setText (const juce::String& text, bool broadcast)
{
    juce::Label::setText (text.replace ("##", "\n"), broadcast ? juce::sendNotificationAsync : juce::dontSendNotification);
}

void CPKLabel::setEnabled (bool enabled)
{
    juce::Component::setEnabled (enabled);
    setTooltipEnabled (enabled);
}

void CPKLabel::setHintText (const juce::String& hint)
{
    hintText = CPKHintText::withFirstLineBreak (hint);
    // An empty tooltip is composed anew so that the hint shows at once; a label that has one keeps
    // it until the next setTooltip.
    if (getTooltip().isEmpty())
        setTooltip ({});
}

void CPKLabel::setTooltip (const juce::String& text)
{
    juce::Label::setTooltip (CPKHintText::compose (hintText, getName(), text));
}

void CPKLabel::setHoverHighlight (bool enabled, juce::Colour colour)
{
    hoverHighlight = enabled;
    hoverColour = colour;
}

void CPKLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
    if (hoverHighlight && isMouseOver())
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (1.0f, 2.0f, (float) getWidth() - 3.0f, (float) getHeight() - 4.0f, 5.0f);
    }
    drawLabelContents (g);
}

void CPKLabel::drawLabelContents (juce::Graphics& g)
{
    const auto font = getFont();
    const float alpha = isEnabled() ? 1.0f : 0.5f;
    const int w = getWidth(), h = getHeight();
    // A height of 40 with a font 15 high allows two lines; a label lower than its font still gets
    // one.
    const int maxLines = juce::jmax (1, (int) ((float) h / font.getHeight()));
    g.setFont (font);
    if (textShadow)
    {
        // The light copy goes first, at 4, 2, so that the text at 3, 1 covers it.
        g.setColour (juce::Colours::white.withMultipliedAlpha (alpha));
        g.drawFittedText (getText(), 4, 2, w - 6, h - 2, getJustificationType(), maxLines, 0.7f);
        g.setColour (findColour (outlineColourId).withMultipliedAlpha (alpha));
        g.drawRect (0, 0, w, h);
    }
    g.setColour (findColour (textColourId).withMultipliedAlpha (alpha));
    g.drawFittedText (getText(), 3, 1, w - 6, h - 2, getJustificationType(), maxLines, 0.7f);
    g.setColour (findColour (outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (0, 0, w, h);
}

void CPKLabel::mouseMove (const juce::MouseEvent& e)
{
    juce::Label::mouseMove (e);
    if (! hoverHighlight)
        return;
    // paint fills with this colour, so setting it is what darkens the label.
    setColour (backgroundColourId, juce::Colours::black.withAlpha (0.6f));
    repaint();
}

void CPKLabel::mouseExit (const juce::MouseEvent& e)
{
    juce::Label::mouseExit (e);
    if (! hoverHighlight)
        return;
    // The colours after a hover are fixed ones: white text on a transparent ground, whatever was
    // set before.
    setColour (textColourId, juce::Colours::white);
    setColour (backgroundColourId, juce::Colour (0x00000000u));
    setColour (outlineColourId, juce::Colour (0x00000000u));
    repaint();
}

juce::TextEditor* CPKLabel::createEditorComponent()
{
    // The label takes ownership of the editor returned here.
    auto* editor = new CPKTextField (getName());
    dressEditor (*editor);
    return editor;
}

void CPKLabel::dressEditor (juce::TextEditor& editor)
{
    editor.applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    editor.setPopupMenuEnabled (false);
    for (int id = 0x1000200; id <= 0x1000207; ++id)
        editor.setColour (id, findColour (id));
}
