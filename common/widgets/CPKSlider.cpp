/*
 * Draws a linear slider from borrowed pictures and turns mouse, wheel and key input into value
 * changes, then adds a subclass that supplies its own text and parses typed entries. Painting
 * converts the value to a proportion, has layoutFor place the pictures and then draws them in that
 * order: track, level, thumb. Presses and drags go the opposite way, through pointedAtThumb, which
 * shifts the event so that the toolkit's own mapping yields the value drawn under the pointer.
 * Both directions share trackSize and the offsets, so a change to the geometry on one side has to
 * be matched on the other.
 */
#include "common/widgets/CPKSlider.h"

CPKSlider::CPKSlider (const juce::String& componentName, juce::Image* thumb, juce::Image* background, juce::Image* extra)
    : juce::Slider (componentName), thumbImage (thumb), backImage (background), extraImage (extra)
{
    sizeToPictures();
    setWantsKeyboardFocus (true);
}

// juce::Component::setEnabled is not virtual, so a call through a plain Component or Slider
// reference skips the tooltip part.
void CPKSlider::setEnabled (bool enabled)
{
    juce::Component::setEnabled (enabled);
    setTooltipEnabled (enabled);
}

// The first picture present decides the size, in the order track, level, thumb; with none the
// present size stays.
void CPKSlider::sizeToPictures()
{
    if (auto* p = backImage != nullptr ? backImage : (extraImage != nullptr ? extraImage : thumbImage))
        setSize (p->getWidth(), p->getHeight());
}

// The pictures are kept as bare pointers and read at each paint, so they must outlive the slider
// or be replaced here first.
void CPKSlider::setSliderImages (juce::Image* thumb, juce::Image* background, juce::Image* extra)
{
    thumbImage = thumb;
    backImage = background;
    extraImage = extra;
    sizeToPictures();
    repaint();
}

void CPKSlider::setMouseDragSensitivity (int pixels)
{
    dragSensitivity = pixels;
    juce::Slider::setMouseDragSensitivity (pixels);
}

void CPKSlider::setHintText (const juce::String& hint)
{
    hintText = replaceLineBreakMarkers (hint);
    // Only an empty tooltip is rebuilt at once; one already set takes up the new hint at the next
    // setTooltip.
    if (getTooltip().isEmpty())
        setTooltip ({});
}

void CPKSlider::setTooltip (const juce::String& text)
{
    const auto t = replaceLineBreakMarkers (text);
    juce::SettableTooltipClient::setTooltip (hintText.isNotEmpty() ? hintText + "\n" + t : t);
    refreshShownTooltip();
}

juce::String CPKSlider::getTextFromValue (double v)
{
    const auto text = juce::Slider::getTextFromValue (v);
    // With trailingCharsToDrop at 3, "50.0 dB" shows as "50.0"; a text of three characters or
    // fewer shows as nothing.
    return text.length() <= trailingCharsToDrop ? juce::String() : text.dropLastCharacters (trailingCharsToDrop);
}

// A 200 pixel wide track in a 150 pixel slider gives 150, while in a 260 pixel slider it stays
// 200: the track shrinks but never stretches.
juce::Point<int> CPKSlider::trackSize() const
{
    const int bgW = backImage != nullptr ? backImage->getWidth() : 0;
    const int bgH = backImage != nullptr ? backImage->getHeight() : 0;
    // A pane may lay a slider out shorter than its track picture: the track is then drawn squeezed
    // into the slider along the way the thumb goes, so that the whole travel is seen and reached.
    // A slider not laid out yet counts as the picture's size.
    if (getSliderStyle() == juce::Slider::LinearHorizontal && getWidth() > 0)
        return { juce::jmin (bgW, getWidth()), bgH };
    if (getSliderStyle() == juce::Slider::LinearVertical && getHeight() > 0)
        return { bgW, juce::jmin (bgH, getHeight()) };
    return { bgW, bgH };
}

CPKSlider::Layout CPKSlider::layoutFor (double p) const
{
    Layout out;
    // A slider with a thumb or level picture but no track draws as if the track were 0 x 0.
    const int bgW = backImage != nullptr ? backImage->getWidth() : 0;
    const auto track = trackSize();
    out.background = { 0, offsetY, track.x, track.y };
    if (extraImage != nullptr)
    {
        const int exW = extraImage->getWidth(), exH = extraImage->getHeight();
        // The level picture is squeezed as its track is.
        const double squeeze = bgW > 0 && getSliderStyle() == juce::Slider::LinearHorizontal ? (double) track.x / bgW : 1.0;
        // Mode 0 uncovers the level picture from the left, mode 1 keeps its right-hand part;
        // another mode leaves both rectangles empty, so paint draws no level.
        if (extraMode == 0)
        {
            // A 200 pixel picture at p = 0.25 gives a 50 pixel source. With the track squeezed to
            // half and widenFillBelowHalf set, that goes into 25 + 10 = 35 pixels, since the shift
            // is not squeezed. At p = 0 the source is empty and nothing is drawn, shift or not.
            const int w = (int) (exW * p);
            const int shift = widenFillBelowHalf && p < 0.5 ? 10 : 0;
            out.extraSource = { 0, 0, w, exH };
            // The revealed part is w + shift wide wherever the picture is offset.
            out.extraDestination = { offsetX, offsetY, (int) (w * squeeze) + shift, exH };
        }
        else if (extraMode == 1)
        {
            // The cut lies at the value's place on the unsqueezed track, so source and destination
            // start from the same x before squeezing. jmax guards against a level picture narrower
            // than that cut.
            const int x = (int) (bgW * p);
            const int w = juce::jmax (0, exW - x);
            out.extraSource = { x, 0, w, exH };
            out.extraDestination = { (int) (x * squeeze), offsetY, (int) (w * squeeze), exH };
        }
    }
    if (thumbImage != nullptr)
    {
        const int thW = thumbImage->getWidth(), thH = thumbImage->getHeight();
        if (getSliderStyle() == juce::Slider::LinearVertical)
        {
            // The highest value is at the top: with r = 100, p = 0.25 puts the thumb 75 pixels
            // down, p = 1 at 0, before offsetY.
            const int r = track.y - thH;
            out.thumb = { verticalThumbX, (int) (r - r * p) + offsetY, thW, thH };
        }
        else if (getSliderStyle() == juce::Slider::LinearHorizontal)
        {
            out.thumb = { (int) ((track.x - thW) * p), offsetY, thW, thH };
        }
    }
    return out;
}

juce::MouseEvent CPKSlider::pointedAtThumb (const juce::MouseEvent& e)
{
    // The toolkit reads a press over its own slider region; the value wanted is the one whose
    // thumb is centred under the pointer, over the track as drawn.
    const bool horizontal = getSliderStyle() == juce::Slider::LinearHorizontal;
    if (thumbImage == nullptr || backImage == nullptr || ! (horizontal || getSliderStyle() == juce::Slider::LinearVertical))
        return e;
    const auto track = trackSize();
    const double travel = horizontal ? track.x - thumbImage->getWidth() : track.y - thumbImage->getHeight();
    if (travel <= 0.0)
        return e;
    // Inverts the thumb placement in layoutFor. With a 200 pixel track and a 20 pixel thumb the
    // travel is 180, so a pointer at x = 100 gives (100 - 10) / 180 = 0.5. The vertical case
    // counts from the bottom and takes off offsetY, which layoutFor added.
    double p = horizontal ? (e.position.x - thumbImage->getWidth() / 2.0) / travel
                          : 1.0 - (e.position.y - offsetY - thumbImage->getHeight() / 2.0) / travel;
    // A pointer within half a thumb of either end, or beyond it, picks the end value.
    p = juce::jlimit (0.0, 1.0, p);
    const auto along = getPositionOfValue (proportionOfLengthToValue (p));
    return e.withNewPosition (horizontal ? juce::Point<float> (along, e.position.y) : juce::Point<float> (e.position.x, along));
}

void CPKSlider::paint (juce::Graphics& g)
{
    if (thumbImage == nullptr && backImage == nullptr && extraImage == nullptr)
    {
        juce::Slider::paint (g);
        return;
    }
    const double range = getMaximum() - getMinimum();
    // An empty range would divide by zero, so it is drawn as the lowest position.
    const double p = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    const auto layout = layoutFor (p);
    const bool enabled = isEnabled();
    const bool focused = hasKeyboardFocus (true);
    // The track is drawn whether or not a thumb exists.
    g.setOpacity (enabled ? 1.0f : 0.5f);
    if (backImage != nullptr)
    {
        const auto& b = layout.background;
        g.drawImage (*backImage, b.getX(), b.getY(), b.getWidth(), b.getHeight(), 0, 0, backImage->getWidth(), backImage->getHeight());
    }
    if (focused)
    {
        g.setColour (focusColour.withAlpha (focusAlpha));
        g.fillRect (layout.background);
    }
    if (extraImage != nullptr && ! layout.extraSource.isEmpty())
    {
        // The opacity is set again before each picture because setColour for the focus tint
        // replaces the one in force.
        g.setOpacity (enabled ? 0.8f : 0.4f);
        const auto& s = layout.extraSource;
        const auto& d = layout.extraDestination;
        g.drawImage (*extraImage, d.getX(), d.getY(), d.getWidth(), d.getHeight(), s.getX(), s.getY(), s.getWidth(), s.getHeight());
    }
    if (thumbImage != nullptr && ! layout.thumb.isEmpty())
    {
        g.setOpacity (enabled ? 1.0f : 0.5f);
        g.drawImageAt (*thumbImage, layout.thumb.getX(), layout.thumb.getY());
        if (focused && backImage != nullptr)
        {
            g.setColour (focusColour.withAlpha (focusAlpha * 0.25f));
            g.fillRect (layout.thumb);
        }
    }
}

// The synchronous notification lets listeners update the tooltip before this returns, which the
// loop in keyPressed relies on when it compares texts.
void CPKSlider::step (double next)
{
    juce::Slider::setValue (next, juce::sendNotificationSync);
    if (! isMouseOver (true))
        showTooltipNow (100);
}

// Returning false hands the key on to the parent, as for a disabled slider or a key not used here.
bool CPKSlider::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    setVelocityBasedMode (false);
    const double i = getInterval(), lo = getMinimum(), hi = getMaximum();
    if (key.isKeyCode (juce::KeyPress::upKey))
        step (juce::jmin (getValue() + i * keyPageStep, hi));
    else if (key.isKeyCode (juce::KeyPress::downKey))
        step (getValue() - i * keyPageStep);
    else if (key.isKeyCode (juce::KeyPress::rightKey) || key.isKeyCode (juce::KeyPress::leftKey))
    {
        const bool up = key.isKeyCode (juce::KeyPress::rightKey);
        // Normally one pass. With stepUntilTooltipChanges, steps too fine to alter the shown text
        // are taken together, so that one key press gives a visible change; reaching the end of
        // the range also leaves the loop.
        for (;;)
        {
            const auto before = getTooltip();
            step (up ? juce::jmin (getValue() + i, hi) : juce::jmax (getValue() - i, lo));
            const bool atEnd = getValue() == (up ? hi : lo);
            if (! stepUntilTooltipChanges || atEnd || getTooltip() != before)
                break;
        }
    }
    else
        return false;
    return true;
}

// Clearing operable shuts out the mouse and wheel only; keyPressed looks at isEnabled instead.
void CPKSlider::mouseMove (const juce::MouseEvent& e)
{
    if (operable)
        juce::Slider::mouseMove (e);
}

void CPKSlider::mouseDown (const juce::MouseEvent& e)
{
    // Press and drag must both go through pointedAtThumb, or the value would jump when a press
    // turns into a drag.
    if (operable)
        juce::Slider::mouseDown (pointedAtThumb (e));
}

void CPKSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (operable)
        juce::Slider::mouseDoubleClick (e);
}

void CPKSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! operable)
        return;
    juce::Slider::mouseWheelMove (e, wheel);
    setTooltipImmediate (true);
}

void CPKSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! operable || dragBlocked)
        return;
    // Chosen anew for each drag event, so Shift can be pressed or released in mid-drag. The
    // parameters count in the other branch too, because the last argument lets the toolkit's
    // modifier keys swap the mode.
    if (e.mods.isShiftDown())
    {
        setVelocityBasedMode (true);
        setVelocityModeParameters (0.1, 2, 0.0, true);
    }
    else
    {
        setVelocityBasedMode (false);
        setVelocityModeParameters (1.0, 1, 0.0, true);
    }
    juce::Slider::mouseDrag (pointedAtThumb (e));
    setTooltipImmediate (true);
}

void CPKSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! operable)
        return;
    // A block on dragging lasts until the button is released, and the next gesture starts without
    // it.
    dragBlocked = false;
    setVelocityBasedMode (false);
    // A velocity drag can let the pointer run past the screen edges; this ends that with the
    // gesture.
    e.source.enableUnboundedMouseMovement (false);
    juce::Slider::mouseUp (e);
}

void CPKSlider::focusOfChildComponentChanged (FocusChangeType cause)
{
    if (cause == focusChangedByTabKey)
        refreshShownTooltip();
    // The focus tint in paint depends on hasKeyboardFocus, so it has to be redrawn on gain and
    // loss alike.
    repaint();
}

juce::String CPKComplexSlider::getTextFromValue (double v)
{
    // Goes straight to the toolkit's text, so trailingCharsToDrop has no effect in this class.
    return fixedTextMode ? fixedText : juce::Slider::getTextFromValue (v);
}

double CPKComplexSlider::getValueFromText (const juce::String& text)
{
    auto number = [] (const juce::String& t) {
        // Reads the leading numeric run only: " 12 abc" gives 12, and text without a leading
        // number gives 0.
        const auto run = t.trimStart().initialSectionContainingOnly ("0123456789.-+");
        return run.getDoubleValue();
    };
    if (! fixedTextMode || valueTextKind == -1)
        return juce::Slider::getValueFromText (text);
    switch (valueTextKind)
    {
        // Balance: "L 30" gives -0.3, and a bare "L" or "R" the end of the range on that side.
        case 0:
        {
            for (auto side : { "L", "l" })
                if (text.contains (side))
                {
                    const auto rest = text.removeCharacters (side);
                    return rest.trim().isEmpty() ? getMinimum() : -number (rest) / 100.0;
                }
            for (auto side : { "R", "r" })
                if (text.contains (side))
                {
                    const auto rest = text.removeCharacters (side);
                    return rest.trim().isEmpty() ? getMaximum() : number (rest) / 100.0;
                }
            if (text.contains ("C") || text.contains ("c") || text.contains ("center"))
                return 0.0;
            // A number typed without a side keeps the side of the shown text: "30" over a text
            // with an L gives -0.3.
            if (fixedText.contains ("L") || fixedText.contains ("l"))
                return -number (text) / 100.0;
            if (fixedText.contains ("R") || fixedText.contains ("r"))
                return number (text) / 100.0;
            return juce::Slider::getValueFromText (text);
        }
        case 1:
        // "45 %" gives 0.45.
        case 2: return number (text.removeCharacters ("%")) / 100.0;
        case 3:
        case 4: return number (text.removeCharacters ("Hz")) / 5.3833;
        default: return 0.0;
    }
}
