#include "common/widgets/CPKLookAndFeelVariants.h"

#include "common/widgets/CPKFontManager.h"

namespace
{
const juce::Colour catalogGold { 0xFFB79339u };
}

void CPKLookAndFeelCatalog::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar&, int w, int h, int direction, bool, bool,
                                                 bool isButtonDown)
{
    const float fw = (float) w, fh = (float) h;
    juce::Path p;
    if (direction == 0)
        p.addTriangle (0.5f * fw, 0.1f * fh, 0.1f * fw, 0.7f * fh, 0.9f * fw, 0.7f * fh);
    else if (direction == 2)
        p.addTriangle (0.5f * fw, 0.9f * fh, 0.1f * fw, 0.3f * fh, 0.9f * fw, 0.3f * fh);
    else
        return;
    if (isButtonDown)
    {
        g.setColour (catalogGold.contrasting (0.2f));
        g.fillPath (p);
    }
    g.setColour (catalogGold);
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

void CPKLookAndFeelCatalog::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int w, int h, bool isVertical,
                                           int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    const int s = juce::jmin (w, h) < 16 ? 0 : 1, t = s + 1;
    g.setColour (catalogGold);
    g.drawRect ((float) (x + s), (float) (y + s), (float) (w - 2 * s), (float) (h - 2 * s), 1.0f);
    // A horizontal bar (the overview wraps its lines and never shows one) or a bar without thumb
    // shows its track alone: grip lines of an empty thumb would land in its corner.
    if (! isVertical || thumbSize <= 0)
        return;
    const juce::Rectangle<int> thumb { x + t, thumbStart - 1 + t, w - 2 * t, thumbSize + 1 - 2 * t };
    g.fillRect (thumb);
    g.drawRect (thumb.toFloat(), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    const float cy = (float) thumb.getY() + (float) thumb.getHeight() / 2.0f;
    for (int d = -3; d <= 3; d += 3)
        g.drawLine (3.0f, cy + (float) d, (float) thumb.getWidth() - 1.0f, cy + (float) d, 1.0f);
}

juce::Font CPKLookAndFeelMarker::getPopupMenuFont()
{
    if (auto* fonts = CPKFontManager::instance())
        return fonts->getFont (20);
    return CPKFontManager (juce::String()).getFont (20);
}

void CPKLookAndFeelCommand::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setOpacity (0.8f);
    g.fillAll (juce::Colours::black);
    g.setOpacity (1.0f);
    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (findColour (juce::TextButton::buttonColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }
}

void CPKLookAndFeelTabButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                    bool isMouseOver, bool isButtonDown)
{
    const float outline = ! button.isEnabled() ? 0.4f : ((isMouseOver || isButtonDown) ? 1.2f : 0.7f);
    const float half = outline / 2.0f;
    const float left = button.isConnectedOnLeft() ? 0.1f : half;
    const float right = button.isConnectedOnRight() ? 0.1f : half;
    const float top = button.isConnectedOnTop() ? 0.1f : half;
    const float bottom = button.isConnectedOnBottom() ? 0.1f : half;
    auto c = colour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f);
    if (isButtonDown)
        c = c.contrasting (0.2f);
    else if (isMouseOver)
        c = c.contrasting (0.1f);
    c = c.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    juce::LookAndFeel_V2::drawGlassLozenge (g, left, top, (float) button.getWidth() - left - right,
                                            (float) button.getHeight() - top - bottom, c, outline, -1.0f, button.isConnectedOnLeft(),
                                            button.isConnectedOnRight(), button.isConnectedOnTop(), button.isConnectedOnBottom());
    // The outer outline is darker on a tab that is on.
    g.setColour (juce::Colours::black.withAlpha (button.getToggleState() ? 0.4f : 0.2f));
    g.drawRoundedRectangle (left, top, (float) button.getWidth() - left - right, (float) button.getHeight() - top - bottom, 5.5f,
                            outline + 1.0f);
}
