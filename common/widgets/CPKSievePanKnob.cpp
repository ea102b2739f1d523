#include "common/widgets/CPKSievePanKnob.h"

#include <cmath>

CPKSievePanKnob::CPKSievePanKnob (const juce::String& componentName)
    : juce::Slider (componentName)
{
    setWantsKeyboardFocus (false);
    setRepaintsOnMouseActivity (true);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 80, 20);
}

CPKSievePanKnob::~CPKSievePanKnob() = default;

void CPKSievePanKnob::addListener (CPKSievePanKnobListener* l)
{
    if (l != nullptr)
        panListeners.insert (l);
}

void CPKSievePanKnob::removeListener (CPKSievePanKnobListener* l) { panListeners.erase (l); }

int CPKSievePanKnob::sectorValueForAngle (double raw) noexcept
{
    if (raw > -0.18 && raw <= 0.18) return 4;
    if (raw > 0.18 && raw <= 0.56) return 5;
    if (raw > 0.56 && raw < 0.9) return 6;
    if (raw > 0.9 && raw < 1.4) return 7;
    if (raw > 1.4 && raw < 2.07) return 8;
    if (raw > 2.07 && raw < 3.14) return 9;
    if (raw > -0.56 && raw <= -0.18) return 3;
    if (raw > -0.9 && raw <= -0.56) return 2;
    if (raw > -1.4 && raw <= -0.9) return 1;
    if (raw > -2.07 && raw <= -1.4) return 0;
    // Both lower sectors mean "Left & Right": 11 lies above the range and is clamped to its top.
    if (raw > -3.14 && raw < -2.07) return 11;
    return -1;
}

bool CPKSievePanKnob::usesSectors() const
{
    return getSliderStyle() == juce::Slider::Rotary && isEnabled() && getMaximum() > getMinimum();
}

double CPKSievePanKnob::rotaryValue (double raw, bool draggedSincePress)
{
    const auto params = getRotaryParameters();
    const double start = params.startAngleRadians, end = params.endAngleRadians;
    double angle = raw;
    while (angle < 0.0)
        angle += juce::MathConstants<double>::twoPi;
    if (params.stopAtEnd && draggedSincePress)
    {
        if (std::abs (angle - lastAngle) > juce::MathConstants<double>::pi)
            angle += angle >= lastAngle ? -juce::MathConstants<double>::twoPi : juce::MathConstants<double>::twoPi;
        if (angle >= lastAngle)
            angle = juce::jmin (angle, juce::jmax (start, end));
        else
            angle = juce::jmax (angle, juce::jmin (start, end));
    }
    else
    {
        while (angle < start)
            angle += juce::MathConstants<double>::twoPi;
        if (angle > end)
        {
            auto around = [] (double a, double b) {
                const double d = std::abs (std::fmod (a - b, juce::MathConstants<double>::twoPi));
                return juce::jmin (d, juce::MathConstants<double>::twoPi - d);
            };
            angle = around (angle, start) <= around (angle, end) ? start : end;
        }
    }
    lastAngle = angle;
    return proportionOfLengthToValue (juce::jlimit (0.0, 1.0, (angle - start) / (end - start)));
}

void CPKSievePanKnob::sectorStep (juce::Point<int> p, bool draggedSincePress)
{
    const int dx = p.x - getWidth() / 2;
    const int dy = p.y - getHeight() / 2;
    if (dx * dx + dy * dy > 25)
    {
        const double raw = std::atan2 ((double) dx, (double) -dy);
        int sector = sectorValueForAngle (raw);
        // Straight below lies between the two lower sectors and is the bottom position both of
        // them give. The toolkit's rotary mapping stops such a pointer at the end of its travel
        // on the side of the last angle, which after a press at the centre is the value's own: a
        // drag from the centre straight down landed on "Left 4" from any position up to "Center".
        if (sector < 0 && std::abs (raw) >= 3.14)
            sector = 9;
        if (sector >= 0)
        {
            valueWhenLastDragged = sector;
            lastAngle = sectorLastAngle;
        }
        else
        {
            valueWhenLastDragged = rotaryValue (raw, draggedSincePress);
        }
    }
    valueWhenLastDragged = juce::jlimit (getMinimum(), getMaximum(), valueWhenLastDragged);
    setValue (snapValue (valueWhenLastDragged, juce::Slider::absoluteDrag), juce::sendNotificationSync);
}

void CPKSievePanKnob::mouseDown (const juce::MouseEvent& e)
{
    if (! usesSectors())
    {
        juce::Slider::mouseDown (e);
        return;
    }
    sectorDragging = true;
    const auto params = getRotaryParameters();
    lastAngle = params.startAngleRadians + (params.endAngleRadians - params.startAngleRadians) * valueToProportionOfLength (getValue());
    valueWhenLastDragged = getValue();
    sendDragStart();
    mouseDrag (e);
}

void CPKSievePanKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! sectorDragging)
    {
        juce::Slider::mouseDrag (e);
        return;
    }
    if (usesSectors())
        sectorStep (e.getPosition(), e.mouseWasDraggedSinceMouseDown());
}

void CPKSievePanKnob::mouseUp (const juce::MouseEvent& e)
{
    if (! sectorDragging)
    {
        juce::Slider::mouseUp (e);
        return;
    }
    sectorDragging = false;
    sendDragEnd();
}

// As the toolkit does for its own drags: the knob's own hook first, then the listeners.
void CPKSievePanKnob::sendDragStart()
{
    startedDragging();
    relay.tellDragStarted();
}

void CPKSievePanKnob::sendDragEnd()
{
    stoppedDragging();
    relay.tellDragEnded();
}

void CPKSievePanKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || ! isScrollWheelEnabled())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    // The same wheel event can come twice; it moves one position, not two.
    if (getMaximum() <= getMinimum() || e.mods.isAnyMouseButtonDown() || e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;
    // Every wheel step is one gesture, at the ends too, where it moves nothing: listeners that
    // bracket a change between drag start and end see each step once.
    const double amount = (wheel.deltaX != 0.0f ? -wheel.deltaX : wheel.deltaY) * (wheel.isReversed ? -1.0 : 1.0);
    const double current = getValue();
    const double moved = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (current) + 0.15 * amount));
    const double distance = moved - current;
    double step = 0.0;
    if (distance != 0.0)
        step = juce::jmax (std::abs (distance), getInterval()) * (distance < 0.0 ? -1.0 : 1.0);
    sendDragStart();
    setValue (snapValue (current + step, juce::Slider::notDragging), juce::sendNotificationSync);
    sendDragEnd();
}
