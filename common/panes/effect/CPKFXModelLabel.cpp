#include "common/panes/effect/CPKFXModelLabel.h"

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
    menuArrowPath.clear();
    menuArrowPath.startNewSubPath (x0 + s * 0.5f, s + 4.0f);
    menuArrowPath.lineTo (x0 + s, 4.0f);
    menuArrowPath.lineTo (x0, 4.0f);
    menuArrowPath.closeSubPath();
}
