/*
 * Draws scroll bars, combo boxes and glass-style buttons, and picks a popup menu font, for widgets
 * that differ from the common look. JUCE calls these overrides while painting, and they keep no
 * state between calls: what they draw follows from the arguments and the widget's own enabled,
 * focus and connected flags. The button override settles colour, outline width and insets, then
 * hands them to drawGlassLozenge, which builds one path and paints it in layers from the body up
 * to the outline.
 */
#include "common/widgets/CPKLookAndFeelVariants.h"

#include "common/widgets/CPKFontManager.h"

namespace
{
const juce::Colour catalogGold { 0xFFB79339u };
}

// Directions 0 and 2 are JUCE's up and down; for the sideways ones nothing is drawn. The fill
// comes before the gold stroke, so a pressed arrow keeps its gold edge.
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
    // Bars under 16 pixels on their shorter side have no room for a margin, so the frame sits on
    // the edge (s = 0); others get one pixel. The thumb lies one pixel further in than the frame:
    // a bar 16 wide has t = 2 and a thumb 12 wide.
    const int s = juce::jmin (w, h) < 16 ? 0 : 1, t = s + 1;
    g.setColour (catalogGold);
    g.drawRect ((float) (x + s), (float) (y + s), (float) (w - 2 * s), (float) (h - 2 * s), 1.0f);
    // A horizontal bar shows its track alone: the overview wraps its lines and never shows one.
    if (! isVertical)
        return;
    const juce::Rectangle<int> thumb { x + t, thumbStart - 1 + t, w - 2 * t, thumbSize + 1 - 2 * t };
    // A bar too short for a thumb keeps its grip, where the thumb would start: the catalog's bar
    // looks the same whether or not it can scroll.
    if (thumbSize > 0)
    {
        g.fillRect (thumb);
        g.drawRect (thumb.toFloat(), 1.0f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    // The inset t cancels out here, so the middle line lies at thumbStart + (thumbSize - 1) / 2.
    // With no thumb and thumbStart 20, the rectangle's height is negative but the centre is still
    // 19.5, giving lines at 16.5, 19.5 and 22.5.
    const float cy = (float) thumb.getY() + (float) thumb.getHeight() / 2.0f;
    for (int d = -3; d <= 3; d += 3)
        g.drawLine (3.0f, cy + (float) d, (float) thumb.getWidth() - 1.0f, cy + (float) d, 1.0f);
}

juce::Font CPKLookAndFeelMarker::getPopupMenuFont()
{
    if (auto* fonts = CPKFontManager::instance())
        return fonts->getFont (20);
    // Without a shared manager a temporary one supplies the font. It is destroyed as the function
    // returns, so the font must leave by value.
    return CPKFontManager (juce::String()).getFont (20);
}

void CPKLookAndFeelCommand::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setOpacity (0.8f);
    g.fillAll (juce::Colours::black);
    g.setOpacity (1.0f);
    // Only focus on the box itself counts, not on a child. The thick focus frame takes its colour
    // from this look-and-feel, the thin one from the box, so a colour set on a single box shows
    // just in the latter.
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
    // A stroke is centred on its path, so a free side moves in by half the outline; a connected
    // side stays almost at the edge to meet its neighbour. Hovering over a button 100 wide with
    // both sides free gives an outline of 1.2, insets of 0.6 and a lozenge 98.8 wide.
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
    drawGlassLozenge (g, left, top, (float) button.getWidth() - left - right, (float) button.getHeight() - top - bottom, c, outline, -1.0f,
                      button.isConnectedOnLeft(), button.isConnectedOnRight(), button.isConnectedOnTop(), button.isConnectedOnBottom(),
                      button.getToggleState());
}

void CPKLookAndFeel::drawGlassLozenge (juce::Graphics& g, float x, float y, float w, float h, const juce::Colour& colour,
                                       float outlineThickness, float cornerSize, bool flatOnLeft, bool flatOnRight, bool flatOnTop,
                                       bool flatOnBottom, bool isOn)
{
    if (w <= outlineThickness || h <= outlineThickness)
        return;
    // The corner size only sets the breadth of the end shading: the outline's corners keep 5.5,
    // so that its strokes and the body share one shape.
    const float cs = cornerSize >= 0.0f ? cornerSize : juce::jmin (w / 2.0f, h / 2.0f);
    // With the default corner size and w at least h this is 0.75 * h: 15 for a height of 20. An
    // explicit cornerSize must stay below 0.875 * h, as edge is a radius and a divisor further
    // down.
    const float edge = 0.75f * h + h - 2.0f * cs;
    constexpr float r = 5.5f, d = 2.0f * r;
    const float pi = juce::MathConstants<float>::pi;

    juce::Path outline;
    // The path runs clockwise from the left side, with arc angles measured clockwise from the top.
    // A corner is rounded only if both sides meeting there are free.
    if (! flatOnLeft && ! flatOnTop)
    {
        outline.startNewSubPath (x, y + r);
        outline.addArc (x, y, d, d, 1.5f * pi, 2.0f * pi);
    }
    else
        outline.startNewSubPath (x, y);
    if (! flatOnRight && ! flatOnTop)
    {
        outline.lineTo (x + w - r, y);
        outline.addArc (x + w - d, y, d, d, 0.0f, 0.5f * pi);
    }
    else
        outline.lineTo (x + w, y);
    if (! flatOnRight && ! flatOnBottom)
    {
        outline.lineTo (x + w, y + h - r);
        outline.addArc (x + w - d, y + h - d, d, d, 0.5f * pi, pi);
    }
    else
        outline.lineTo (x + w, y + h);
    if (! flatOnLeft && ! flatOnBottom)
    {
        outline.lineTo (x + r, y + h);
        outline.addArc (x, y + h - d, d, d, pi, 1.5f * pi);
    }
    else
        outline.lineTo (x, y + h);
    outline.closeSubPath();

    const auto dark = colour.darker (0.2f);
    {
        juce::ColourGradient body (dark, 0.0f, y, dark, 0.0f, y + h, false);
        body.addColour (0.03, colour.withMultipliedAlpha (0.3f));
        body.addColour (0.4, colour);
        body.addColour (0.97, colour.withMultipliedAlpha (0.3f));
        g.setGradientFill (body);
        g.fillPath (outline);
    }

    juce::ColourGradient ends (juce::Colours::transparentBlack, x + edge, y + h / 2.0f, dark, x, y + h / 2.0f, true);
    // Stops are fractions of the radius, so these two lie 2.75 and 1.375 pixels inside the rim;
    // for an edge of 15 they are about 0.82 and 0.91. The limit keeps them valid when edge is
    // smaller than those distances.
    ends.addColour (juce::jlimit (0.0, 1.0, 1.0 - 2.75 / edge), juce::Colours::transparentBlack);
    ends.addColour (juce::jlimit (0.0, 1.0, 1.0 - 1.375 / edge), dark.withMultipliedAlpha (0.3f));
    if (! (flatOnLeft || flatOnTop || flatOnBottom))
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setGradientFill (ends);
        // Beyond its radius a radial gradient keeps its last colour. Without this clip, a lozenge
        // 100 wide with an edge of 15 would be solid dark from 30 pixels on. The saved state lifts
        // the clip again for the later layers.
        g.reduceClipRegion (juce::Rectangle<float> (x, y, edge, h).getSmallestIntegerContainer());
        g.fillPath (outline);
    }
    if (! (flatOnRight || flatOnTop || flatOnBottom))
    {
        // Moving both points mirrors the shading to the right end. The radius is still edge, so
        // the stops need no change.
        ends.point1.setX (x + w - edge);
        ends.point2.setX (x + w);
        juce::Graphics::ScopedSaveState state (g);
        g.setGradientFill (ends);
        g.reduceClipRegion (juce::Rectangle<float> (x + w - edge, y, edge + 2.0f, h).getSmallestIntegerContainer());
        g.fillPath (outline);
    }

    // The gloss goes over body and end shading alike. Below 0.4 * h the gradient holds its last
    // colour, so half-transparent white covers the rest.
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.3f), 0.0f, y + 0.06f * h, juce::Colours::white.withAlpha (0.5f), 0.0f,
                                             y + 0.4f * h, false));
    g.fillPath (outline);

    // The wider stroke leaves a soft rim around the narrower one. Where they overlap, the black
    // builds up to 0.58 when on (1 - 0.6 * 0.7) and 0.44 when off.
    g.setColour (juce::Colours::black.withAlpha (isOn ? 0.4f : 0.2f));
    g.strokePath (outline, juce::PathStrokeType (outlineThickness + 1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.strokePath (outline, juce::PathStrokeType (outlineThickness));
}
