#include "common/panes/effect/CPKFXModelLabel.h"

#include "common/widgets/CPKTextHalo.h"

CPKFXModelLabel::CPKFXModelLabel (const juce::String& componentName, const juce::String& text) : CPKLabel (componentName, text) {}

void CPKFXModelLabel::paint (juce::Graphics& g)
{
    if (hoverHighlight && isMouseOver (false))
    {
        g.setColour (juce::Colours::black);
        g.setOpacity (0.5f);
        g.fillRoundedRectangle (1.0f, 2.0f, (float) getWidth(), (float) getHeight() - 4.0f, 5.0f);
        g.setOpacity (1.0f);
    }
    // The arrow keeps its place at the right end; a squeezed text gives way, squeezed and then in a
    // smaller face, so that it stays whole (cut, the Amp's label would lose its cabinet's name).
    auto font = getFont();
    const int right = squeezed && showsMenuArrow ? (int) menuArrowPath.getBounds().getX() - 2 : getWidth() - 3;
    if (squeezed)
    {
        const float room = (float) juce::jmax (0, right - 3);
        const float squeezedWidth = font.getStringWidthFloat (getText()) * 0.7f;
        if (squeezedWidth > room && room > 0.0f)
            font = font.withHeight (juce::jmax (minimumFaceHeight, font.getHeight() * room / squeezedWidth * 0.97f));
    }
    const juce::Rectangle<int> textArea (3, 1, juce::jmax (0, right - 3), getHeight() - 2);
    // The name of the module beside the selected one runs over the selection's orange panel, where
    // white alone reads at 3.5 : 1.
    const int maxLines = squeezed ? 1 : juce::jmax (1, (int) ((float) getHeight() / font.getHeight()));
    drawTextHalo (g, font, getText(), textArea, getJustificationType(), maxLines, 0.7f);
    if (squeezed)
    {
        g.setFont (font);
        g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
        g.drawFittedText (getText(), textArea, getJustificationType(), 1, 0.7f);
    }
    else
        drawLabelContents (g);
    if (showsMenuArrow)
    {
        g.setColour (menuArrowColour);
        g.fillPath (menuArrowPath);
    }
}

void CPKFXModelLabel::resized()
{
    CPKLabel::resized();
    const auto text = getText();
    float x0 = getFont().getStringWidthFloat (text) + 16.0f;
    if (text.contains ("/"))
        x0 += 3.0f;
    const float s = menuArrowSize;
    const float lastX = (float) getWidth() - s - 3.0f;
    squeezed = x0 > lastX;
    if (squeezed)
        x0 = juce::jmax (0.0f, lastX);
    menuArrowPath.clear();
    menuArrowPath.startNewSubPath (x0 + s * 0.5f, s + 4.0f);
    menuArrowPath.lineTo (x0 + s, 4.0f);
    menuArrowPath.lineTo (x0, 4.0f);
    menuArrowPath.closeSubPath();
}
