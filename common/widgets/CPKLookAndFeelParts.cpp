/*
 * Paints scroll bars, tree arrows, linear sliders and table headers straight from the arguments
 * and the component's current colours; the only member it reads is the header icon picture. The
 * slider painter sizes rail and handles from one thumb radius, then leaves the handles to the
 * pointer and sphere drawing. A slider's text box works in two stages: its colours, those for
 * editing included, are set on the label when it is made, and the label passes them to a text
 * field once editing starts.
 */
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "common/widgets/CPKTextField.h"

// The sliders, scroll bars, tree views, tabs and table headers of the program's look.

namespace
{
// A slider's text box: the toolkit's label, whose editor is one of the program's text fields.
class LookSliderTextBox : public juce::Label
{
public:
    // The name given here is also the one the text field gets, through getName().
    LookSliderTextBox() : juce::Label ("n") {}

protected:
    // Runs each time the label opens its editor, and the label owns what is returned. The base
    // class's editor is only a source of settings and is deleted on return, so both copies must
    // happen before that.
    juce::TextEditor* createEditorComponent() override
    {
        // The toolkit's editor for this label has the font and colours; the field takes them over.
        const std::unique_ptr<juce::TextEditor> toolkit (juce::Label::createEditorComponent());
        auto* field = new CPKTextField (getName());
        field->applyFontToAllText (toolkit->getFont());
        toolkit->copyAllExplicitColoursTo (*field);
        return field;
    }
};
} // namespace

// The arrow points up for 0, right for 1, down for 2 and left for any other direction. Its corners
// are fractions of the button, so a 20 x 20 up arrow has its tip at (10, 6) and its base at y =
// 16, from x = 4 to 16.
void CPKLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int w, int h, int direction, bool, bool,
                                          bool isButtonDown)
{
    const float fw = (float) w, fh = (float) h;
    juce::Path p;
    switch (direction)
    {
        case 0: p.addTriangle (0.5f * fw, 0.3f * fh, 0.2f * fw, 0.8f * fh, 0.8f * fw, 0.8f * fh); break;
        case 1: p.addTriangle (0.7f * fw, 0.5f * fh, 0.2f * fw, 0.2f * fh, 0.2f * fw, 0.8f * fh); break;
        case 2: p.addTriangle (0.5f * fw, 0.7f * fh, 0.2f * fw, 0.2f * fh, 0.8f * fw, 0.2f * fh); break;
        default: p.addTriangle (0.3f * fw, 0.5f * fh, 0.8f * fw, 0.2f * fh, 0.8f * fw, 0.8f * fh); break;
    }
    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);
    g.setColour (isButtonDown ? colour.contrasting (0.2f) : colour);
    g.fillPath (p);
}

void CPKLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int w, int h, bool isVertical,
                                    int thumbStart, int thumbSize, bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));
    if (thumbSize <= 0)
        return;
    // The inset is 3 for bars thinner than 16 pixels, otherwise 4. A 16 wide vertical bar with a
    // thumb at 50 of size 40 fills y 50 to 90, 8 wide; a 12 wide one fills 49 to 91, 6 wide.
    const int t = (juce::jmin (w, h) < 16 ? 0 : 1) + 3;
    const auto thumb = isVertical ? juce::Rectangle<int> (x + t, thumbStart - 4 + t, w - 2 * t, thumbSize + 8 - 2 * t)
                                  : juce::Rectangle<int> (thumbStart - 4 + t, y + t, thumbSize + 8 - 2 * t, h - 2 * t);
    g.setColour (bar.findColour (juce::ScrollBar::thumbColourId));
    g.fillRect (thumb);
    // the second fill over one half gives the thumb its shaded side
    juce::Graphics::ScopedSaveState save (g);
    // The clip covers the right half of a vertical bar or the lower half of a horizontal one. The
    // shading shows only when the thumb colour is translucent, since a second opaque fill changes
    // nothing.
    if (isVertical)
        g.reduceClipRegion (x + w / 2, y, w, h);
    else
        g.reduceClipRegion (x, y + h / 2, w, h);
    g.fillRect (thumb);
}

void CPKLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour, bool isOpen, bool)
{
    // The arrow stops growing at a 16 pixel box, where s is 14.4 and r is 7.2, and is centred in
    // the area.
    const float size = juce::jmin (area.getWidth(), area.getHeight(), 16.0f);
    const float s = 0.9f * size, r = s / 2.0f;
    const float cx = area.getX() + (area.getWidth() - s) / 2.0f + r;
    const float cy = area.getY() + (area.getHeight() - s) / 2.0f + r;
    juce::Path p;
    // An equal-sided triangle with its corners at distance r from (cx, cy), pointing right.
    // Because it is built around that centre, the quarter turn for an open item makes it point
    // down without shifting it.
    p.addTriangle (cx + r, cy, cx - 0.5f * r, cy - 0.8660254f * r, cx - 0.5f * r, cy + 0.8660254f * r);
    if (isOpen)
        p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, cx, cy));
    g.setColour (juce::Colours::white);
    g.fillPath (p);
}

int CPKLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // Half the shorter side, at most 7: a 100 x 10 slider gives 5. The same number serves as the
    // rail's thickness in drawLinearSlider.
    return juce::jmin (7, slider.getHeight() / 2, slider.getWidth() / 2);
}

// Draws a square of side d whose upper half narrows to a tip, turned about its centre, so x and y
// stay the top left of the unturned square. Direction 4 is a full turn and looks like 0.
void CPKLookAndFeel::drawPointer (juce::Graphics& g, float x, float y, float d, const juce::Colour& colour, float outline, int direction)
{
    juce::Path p;
    p.startNewSubPath (x + d * 0.5f, y);
    p.lineTo (x + d, y + d * 0.5f);
    p.lineTo (x + d, y + d);
    p.lineTo (x, y + d);
    p.lineTo (x, y + d * 0.5f);
    p.closeSubPath();
    p.applyTransform (juce::AffineTransform::rotation ((float) direction * juce::MathConstants<float>::halfPi, x + d * 0.5f, y + d * 0.5f));
    // The gradients are set after the path is turned and use unturned coordinates, so the light
    // runs from top to bottom whichever way the tip points.
    juce::ColourGradient fill (juce::Colours::white.overlaidWith (colour.withMultipliedAlpha (0.3f)), 0, y,
                               juce::Colours::white.overlaidWith (colour.withMultipliedAlpha (0.3f)), 0, y + d, false);
    fill.addColour (0.4, juce::Colours::white.overlaidWith (colour));
    g.setGradientFill (fill);
    g.fillPath (p);
    // A radial shade of radius 0.7 d: clear out to 0.35 d, faint at 0.49 d and darkest near the
    // square corners, which lie about 0.707 d from the centre.
    juce::ColourGradient shade (juce::Colours::transparentBlack, x + d * 0.5f, y + d * 0.5f,
                                juce::Colours::black.withAlpha (0.5f * outline * colour.getFloatAlpha()), x - d * 0.2f, y + d * 0.5f, true);
    shade.addColour (0.5, juce::Colours::transparentBlack);
    shade.addColour (0.7, juce::Colours::black.withAlpha (0.09f * outline));
    g.setGradientFill (shade);
    g.fillPath (p);
    g.setColour (juce::Colours::black.withAlpha (0.5f * colour.getFloatAlpha()));
    g.strokePath (p, juce::PathStrokeType (outline));
}

// The three positions are pixel coordinates along the track, not slider values. Later parts are
// painted over earlier ones: background, rail, then handles.
void CPKLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minPos,
                                       float maxPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));
    const bool enabled = slider.isEnabled();
    const bool active = enabled && (slider.isMouseOverOrDragging() || slider.isMouseButtonDown());
    if (style == juce::Slider::LinearBar)
    {
        auto colour = slider.findColour (juce::Slider::thumbColourId).withMultipliedSaturation (enabled ? 1.0f : 0.5f)
                          .withMultipliedSaturation (0.9f);
        if (active)
            colour = colour.contrasting (0.2f);
        const float stroke = enabled ? 0.9f : 0.3f;
        const float bw = sliderPos - (float) x;
        // sliderPos is the bar's right end, so x = 10 and sliderPos = 60 give a width of 50. A bar
        // hardly thicker than its own outline is left out, which covers a slider at its minimum.
        if (bw > 1.1f * stroke && (float) height > 1.1f * stroke)
        {
            juce::ColourGradient grad (colour, 0, (float) y, colour.overlaidWith (juce::Colours::blue.withAlpha (0.03f)), 0,
                                       (float) (y + height), false);
            grad.addColour (0.5, colour.overlaidWith (juce::Colours::white.withAlpha (0.2f)));
            // The stop just after 0.5 makes the colour jump at mid height instead of blending,
            // which gives the glossy edge.
            grad.addColour (0.51, colour.overlaidWith (juce::Colours::blue.withAlpha (0.07f)));
            g.setGradientFill (grad);
            g.fillRect ((float) x, (float) y, bw, (float) height);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawRect ((float) x, (float) y, bw, (float) height, stroke);
        }
        return;
    }
    const float r = (float) getSliderThumbRadius (slider);
    const auto track = slider.findColour (juce::Slider::trackColourId);
    const auto a = track.overlaidWith (juce::Colours::black.withAlpha (enabled ? 0.65f : 0.23f));
    const auto b = track.overlaidWith (juce::Colours::black.withAlpha (0.08f));
    juce::Path rail;
    if (slider.isHorizontal())
    {
        // The rail is r thick, centred across the slider, and reaches r / 2 past both ends. With y
        // = 0, height 30 and r = 7 it spans 11.5 to 18.5.
        const float iy = (float) y + ((float) height - r) / 2.0f;
        rail.addRoundedRectangle ((float) x - r / 2.0f, iy, (float) width + r, r, 5.0f);
        g.setGradientFill (juce::ColourGradient (a, 0, iy, b, 0, iy + r - 2.0f, false));
    }
    else
    {
        const float ix = (float) x + ((float) width - r) / 2.0f;
        rail.addRoundedRectangle (ix, (float) y - r / 2.0f, r, (float) height + r, 5.0f);
        g.setGradientFill (juce::ColourGradient (a, ix, 0, b, ix + r, 0, false));
    }
    g.fillPath (rail);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (rail, juce::PathStrokeType (0.35f));

    auto thumb = slider.findColour (juce::Slider::thumbColourId)
                     .withMultipliedSaturation (slider.hasKeyboardFocus (false) && enabled ? 1.3f : 0.9f);
    // The pressed case is tested first because `active` is also true while the button is down, and
    // would give the weaker contrast.
    if (enabled && slider.isMouseButtonDown())
        thumb = thumb.contrasting (0.2f);
    else if (active)
        thumb = thumb.contrasting (0.1f);
    const float outline = enabled ? 0.8f : 0.3f;
    // Single-value sliders have one pointer, tip down even on a vertical track. Subtracting r
    // turns the centre into the top left corner drawPointer expects.
    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        const float kx = slider.isHorizontal() ? sliderPos : (float) x + (float) width * 0.5f;
        const float ky = slider.isHorizontal() ? (float) y + (float) height * 0.5f : sliderPos;
        drawPointer (g, kx - r, ky - r, r * 2.0f, thumb, outline, 2);
        return;
    }
    const bool vertical = slider.isVertical();
    // Puts a position along the track at the middle of the track's width.
    auto place = [&] (float pos) {
        return vertical ? juce::Point<float> ((float) x + (float) width * 0.5f, pos) : juce::Point<float> (pos, (float) y + (float) height * 0.5f);
    };
    const auto pMin = place (minPos), pMax = place (maxPos);
    // The two ends face opposite ways: right for minimum and left for maximum on a vertical track,
    // down and up on a horizontal one.
    drawPointer (g, pMin.x - r, pMin.y - r, r * 2.0f, thumb, outline, vertical ? 1 : 2);
    drawPointer (g, pMax.x - r, pMax.y - r, r * 2.0f, thumb, outline, vertical ? 3 : 4);
    // The current value is drawn last so that it stays visible where it meets an end pointer.
    if (style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical)
    {
        const auto p = place (sliderPos);
        drawGlassSphere (g, p.x - r, p.y - r, r * 2.0f, thumb, outline);
    }
}

// The caller takes ownership of the label. Without a font manager it keeps its default font.
juce::Label* CPKLookAndFeel::createSliderTextBox (juce::Slider&)
{
    auto* label = new LookSliderTextBox();
    label->setJustificationType (juce::Justification::centred);
    if (auto* fonts = CPKFontManager::instance())
        label->setFont (fonts->getFont (18));
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    // The TextEditor colours don't affect the resting label, which shows white text; they wait
    // here for createEditorComponent to hand them to the field, which shows black on white.
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xCFC59B0Au));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    label->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFFC59B0Au));
    return label;
}

void CPKLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.fillAll (juce::Colour (0xFF161616u));
    g.setColour (juce::Colours::white);
    // Must follow setColour, which would otherwise set the opacity back to that of plain white.
    g.setOpacity (0.3f);
    // Counts visible columns only, matching getColumnPosition, which takes an index among the
    // visible ones.
    for (int i = header.getNumColumns (true); --i >= 0;)
    {
        const auto r = header.getColumnPosition (i);
        g.drawLine ((float) r.getRight(), 0.0f, (float) r.getRight(), (float) header.getHeight(), 0.4f);
    }
    g.drawLine (0.0f, (float) header.getHeight(), (float) header.getWidth(), (float) header.getHeight(), 0.5f);
}

void CPKLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& name, int, int width,
                                            int height, bool isMouseOver, bool isMouseDown, int flags)
{
    const bool sorted = (flags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0;
    // The tints are translucent and add up: a sorted column always has one, and hovering lays a
    // second over it. An unsorted column gets at most one, with pressing ahead of hovering.
    if (sorted)
    {
        g.fillAll (juce::Colour (isMouseDown ? 0x2FFFFFFFu : 0x0FFFFFFFu));
        if (isMouseOver)
            g.fillAll (juce::Colour (0x1FFFFFFFu));
    }
    else if (isMouseDown)
        g.fillAll (juce::Colour (0x2FFFFFFFu));
    else if (isMouseOver)
        g.fillAll (juce::Colour (0x1FFFFFFFu));

    float usable = (float) (width >= 20 ? width - 1 : width);
    if (sorted)
    {
        const bool forwards = (flags & juce::TableHeaderComponent::sortedForwards) != 0;
        // Swapping 0.33 and 0.67 flips the triangle. At height 30, forwards puts the base at 21.1
        // and the tip at 10.9, pointing up; backwards exchanges the two.
        const float g1 = (float) height * (forwards ? 0.33f : 0.67f);
        const float a = 0.45f * (float) height;
        const float x0 = usable - 1.25f * a;
        juce::Path p;
        p.addTriangle (x0, (float) height + 1.0f - g1, x0 + a / 2.0f, g1 + 1.0f, x0 + a, (float) height + 1.0f - g1);
        g.setColour (juce::Colours::white);
        g.fillPath (p);
        // Takes the arrow's room from the text: at width 100 and height 30, usable falls from 99
        // to 82.125, and the name ends at 82.
        usable -= 1.25f * a;
    }
    // This column name stands for a picture. The return lies outside the null test, so the name
    // itself isn't written even when the picture is absent.
    if (name.equalsIgnoreCase ("UseIcon"))
    {
        if (recommendIcon != nullptr)
        {
            g.setOpacity (1.0f);
            g.drawImageAt (*recommendIcon, 5, 6);
        }
        return;
    }
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ((float) height * 0.5f, juce::Font::bold));
    // One line only: a long name is squeezed to 70 percent of its width at most, then shortened
    // with dots.
    g.drawFittedText (name, 4, 2, (int) usable - 4, height, juce::Justification::centredLeft, 1, 0.7f);
}
