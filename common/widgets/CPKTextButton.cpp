#include "common/widgets/CPKTextButton.h"

CPKTextButton::CPKTextButton (const juce::String& buttonName, const juce::String& tooltip) : juce::TextButton (buttonName, tooltip) {}

CPKTextButton::~CPKTextButton()
{
    if (registered)
        CPKWidgetClock::get().removeListener (this);
}

void CPKTextButton::setEnabled (bool enabled)
{
    juce::Component::setEnabled (enabled);
    setTooltipEnabled (enabled);
}

void CPKTextButton::setHintText (const juce::String& hint)
{
    hintText = replaceLineBreakMarkers (hint);
    if (getTooltip().isEmpty())
        setTooltip ({});
}

void CPKTextButton::setTooltip (const juce::String& text)
{
    juce::Button::setTooltip (hintText.isNotEmpty() ? hintText + "\n" + text : text);
}

void CPKTextButton::setButtonImage (juce::Image* newStrip, int rows)
{
    strip = newStrip;
    rowCount = rows;
    if (strip != nullptr && rowCount >= 1)
        setSize (strip->getWidth() / 3, strip->getHeight() / rowCount);
}

void CPKTextButton::setImageRow (int row)
{
    pictureRow = row;
    repaint();
}

void CPKTextButton::setTextOffset (int dx, int dy)
{
    textOffsetX = dx;
    textOffsetY = dy;
    repaint();
}

void CPKTextButton::setTextJustification (juce::Justification j)
{
    justification = j;
    repaint();
}

void CPKTextButton::registerForTicks()
{
    if (registered)
        return;
    registered = true;
    CPKWidgetClock::get().addListener (this);
}

void CPKTextButton::startBlinking (int row, int periodMs)
{
    blinkRow = row;
    blinkPeriod = juce::jmax (minimumBlinkPeriodMs, periodMs);
    blinkClock = blinkPeriod;
    registerForTicks();
    repaint();
}

void CPKTextButton::setWindowActivityTracking (bool on)
{
    trackWindow = on;
    registerForTicks();
}

int CPKTextButton::rowShown() const noexcept
{
    if (blinkRow >= 0 && blinkRow < rowCount && blinkClock / (blinkPeriod / 2) != 0)
        return blinkRow;
    // A row past the strip shows the last row rather than reading outside the picture.
    return juce::jlimit (0, juce::jmax (0, rowCount - 1), pictureRow);
}

void CPKTextButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (strip == nullptr || rowCount < 1)
    {
        juce::TextButton::paintButton (g, isMouseOver, isButtonDown);
        return;
    }
    const int w = getWidth(), h = getHeight();
    if (isEnabled() && hasKeyboardFocus (true))
    {
        g.setColour (focusColour);
        g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 10.0f, 3.0f);
        g.setOpacity (1.0f);
    }
    const int cw = strip->getWidth() / 3, ch = strip->getHeight() / rowCount;
    if (! isEnabled())
        g.setOpacity (disabledAlpha);
    g.drawImage (*strip, 0, 0, w, h, columnFor (isMouseOver, isButtonDown) * cw, rowShown() * ch, cw, ch);

    const auto f = getFont();
    g.setFont (f);
    juce::Colour colour = captionColour != 0 ? juce::Colour (captionColour)
                                             : findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f);
    if (pictureRow != 0 && onCaptionColour != 0)
        colour = juce::Colour (onCaptionColour);
    else if (isMouseOver && mouseOverCaptionColour != 0)
        colour = juce::Colour (mouseOverCaptionColour);
    g.setColour (colour);
    const int fh = juce::roundToInt (f.getHeight() * 0.6f);
    const int corner = juce::jmin (w, h) / 2;
    const int left = juce::jmin (fh, corner / (isConnectedOnLeft() ? 4 : 2) + 2);
    const int right = juce::jmin (fh, corner / (isConnectedOnRight() ? 4 : 2) + 2);
    if (! isEnabled())
        g.setOpacity (disabledAlpha);
    // The offset moves the caption's box, and a box moved past the button's edge cut the first or
    // last letters of a caption long enough to fill it (the Japanese "Snapshot" of the effect
    // header): the box is narrowed evenly at both ends as far as it reaches past an edge, so that
    // it keeps the centre the offset gives it and a long caption is narrowed to fit, not cut.
    int boxX = textOffsetX + left, boxW = w - left - right;
    const int over = juce::jmax (0, 1 - boxX, boxX + boxW - (w - 1));
    boxX += over;
    boxW = juce::jmax (1, boxW - 2 * over);
    g.drawFittedText (getButtonText(), boxX, textOffsetY + (int) ((h - f.getHeight()) * 0.5f) + 2, boxW, (int) f.getHeight(), justification,
                      2, 0.7f);
}

void CPKTextButton::widgetTick()
{
    auto& clock = CPKWidgetClock::get();
    if (trackWindow)
    {
        if (++tickCount <= 1)
            return;
        tickCount = 0;
        if (clock.isMainWindowActive())
        {
            mainWindowSeenActive = true;
        }
        else if (mainWindowSeenActive)
        {
            mainWindowSeenActive = false;
            const auto mods = juce::ModifierKeys::currentModifiers;
            const juce::MouseEvent exit (juce::Desktop::getInstance().getMainMouseSource(), { 30.0f, 40.0f }, mods,
                                         juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, this, this,
                                         juce::Time(), { 30.0f, 40.0f }, juce::Time(), 0, false);
            mouseExit (exit);
            repaint();
        }
        return;
    }
    if (blinkRow < 0 || blinkRow >= rowCount)
        return;
    const int phase = blinkClock / (blinkPeriod / 2);
    blinkClock += clock.getLastTickInterval();
    if (blinkClock > blinkPeriod)
        blinkClock %= blinkPeriod;
    if (blinkClock / (blinkPeriod / 2) != phase)
        repaint();
}

void CPKTextButton::setHeldRepeat (int initialDelayMs, int repeatDelayMs, int minimumDelayMs)
{
    // A button that clicks on the press has no click at the release to take the rest of the hold.
    jassert (! getTriggeredOnMouseDown());
    setRepeatSpeed (initialDelayMs, repeatDelayMs, minimumDelayMs);
    heldRepeat = CPKHeldRepeat { initialDelayMs, repeatDelayMs, minimumDelayMs };
}

int CPKTextButton::takeHeldSteps()
{
    if (! heldRepeat || ! hold.active)
        return 1;
    int due = 0;
    if (hold.releasing)
    {
        due = heldRepeat->clicksFor ((double) (hold.releasedAt - hold.pressedAt) - hold.offMs);
    }
    else
    {
        // The time is read before the pointer is asked: a button still down when asked was down
        // then too, so no repeat is counted for time after the release.
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (hold.offSince >= 0.0 || ! juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
            return 0;
        due = heldRepeat->repeatsBy (now - hold.pressSeenAt - hold.offMs);
    }
    const int steps = juce::jmax (0, due - hold.counted);
    hold.counted += steps;
    return steps;
}

void CPKTextButton::followHold (const juce::MouseEvent& e)
{
    if (! heldRepeat || ! e.mods.isAnyMouseButtonDown())
        return;
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (! hold.active)
    {
        if (! isDown())
            return;
        // Timed from the press itself, also when the button first showed itself down later in it.
        hold.active = true;
        hold.pressedAt = e.mouseDownTime.toMilliseconds();
        hold.pressSeenAt = now - (double) juce::jmax ((juce::int64) 0, e.eventTime.toMilliseconds() - hold.pressedAt);
        return;
    }
    // Time spent off the button repeats nothing.
    if (! isDown() && hold.offSince < 0.0)
        hold.offSince = now;
    else if (isDown() && hold.offSince >= 0.0)
    {
        hold.offMs += now - hold.offSince;
        hold.offSince = -1.0;
    }
}

void CPKTextButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    hold = {};
    followHold (e);
}

void CPKTextButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDrag (e);
    followHold (e);
}

void CPKTextButton::mouseUp (const juce::MouseEvent& e)
{
    if (hold.active)
    {
        if (hold.offSince >= 0.0)
            hold.offMs += juce::Time::getMillisecondCounterHiRes() - hold.offSince;
        hold.offSince = -1.0;
        hold.releasing = true;
        hold.releasedAt = e.eventTime.toMilliseconds();
    }
    juce::Component::SafePointer<CPKTextButton> alive (this);
    juce::TextButton::mouseUp (e);
    if (alive != nullptr)
        hold = {};
}
