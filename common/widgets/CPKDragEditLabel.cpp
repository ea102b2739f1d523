/*
 * A label that holds a number and lets it be changed by vertical dragging, by the wheel or by
 * typing. Each of these ends in setValue, which constrains the number and passes a real change to
 * store, where the text is rewritten and the listeners are told. During a drag, dragValue carries
 * the unrounded running value beside the stored one.
 */
#include "common/widgets/CPKDragEditLabel.h"

#include <cmath>

CPKDragEditLabel::CPKDragEditLabel (const juce::String& componentName, const juce::String& text) : CPKLabel (componentName, text)
{
    setRepaintsOnMouseActivity (true);
    setEditable (false, false, false);
    setEnabled (true);
}

int CPKDragEditLabel::decimalPlacesFor (double step)
{
    int places = 7;
    if (step == 0.0)
        return places;
    // Counts the decimals by stripping trailing zeros from the step in units of 1e-7: 0.25 becomes
    // 2500000, loses five zeros and leaves 2 places; a step of 1 leaves 0.
    auto v = (long long) std::abs (std::trunc (step * 10000000.0));
    // An interval too small to show (below 1e-7) gives v = 0, which would divide by ten forever.
    while (places > 0 && v % 10 == 0)
    {
        --places;
        v /= 10;
    }
    return places;
}

double CPKDragEditLabel::constrain (double v) const
{
    if (v <= minimum || maximum <= minimum)
        return minimum;
    if (v >= maximum)
        return maximum;
    // The grid starts at the minimum, not at zero: with minimum 40 and interval 0.5, 120.3 becomes
    // 120.5.
    if (interval > 0.0)
        return minimum + interval * std::floor ((v - minimum) / interval + 0.5);
    return v;
}

juce::String CPKDragEditLabel::getTextFromValue (double v) const
{
    if (decimalPlaces > 0)
        return juce::String (v, decimalPlaces);
    return juce::String (juce::roundToInt (v));
}

double CPKDragEditLabel::getValueFromText (const juce::String& text)
{
    // Reads the leading number and ignores what follows, so "96.5 bpm" gives 96.5; text that
    // starts with no such character gives 0, which setValue then brings into range.
    const auto run = text.trimStart().initialSectionContainingOnly ("0123456789.-");
    return run.getDoubleValue();
}

void CPKDragEditLabel::store (double v, bool notify)
{
    hideEditor (true);
    // Value and text are set before anyone is told, so a listener that reads the label back finds
    // the new state.
    value = v;
    CPKLabel::setText (getTextFromValue (value), true);
    repaint();
    if (! notify)
        return;
    if (listener != nullptr)
        listener->dragEditLabelValueChanged (this);
    // The label listeners hear of it at once, on this thread, as well as through the queued notice.
    callChangeListeners();
}

void CPKDragEditLabel::setValue (double v, bool sendNotification, bool)
{
    // Constraining comes before the comparison, so a request that lands on the stored value
    // notifies nobody.
    v = constrain (v);
    if (v != value)
        store (v, sendNotification);
}

void CPKDragEditLabel::setRange (double newMinimum, double newMaximum, double newInterval)
{
    if (newMinimum == minimum && newMaximum == maximum && newInterval == interval)
        return;
    minimum = newMinimum;
    maximum = newMaximum;
    interval = newInterval;
    // The decimals must follow the interval before any text is made from the value.
    decimalPlaces = decimalPlacesFor (interval);
    const double v = constrain (value);
    // A value outside the new range or grid is moved without notice to the listeners. The text is
    // rewritten below even when the value stays, as its decimals may differ.
    if (v != value)
        store (v, false);
    CPKLabel::setText (getTextFromValue (value), true);
}

void CPKDragEditLabel::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || maximum <= minimum)
        return;
    hideEditor (true);
    lastX = e.x;
    lastY = e.y;
    dragValue = value;
}

void CPKDragEditLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || maximum <= minimum)
        return;
    const int d = e.y - lastY;
    const double s = dragSensitivity;
    const double m = juce::jlimit (-s, s, (double) d);
    if (m != 0.0)
    {
        // Slow moves add half an interval per event, fast ones a share of the range that grows
        // with the square of the movement. With interval 1, range 0 to 300 and s = 100, one pixel
        // gives 0.5 and ten give 0.5 + 1.47 = 1.97. Upward movement has negative d and raises the
        // value.
        const double speed = 0.5 * interval + 0.5 * juce::jmax (m * m - 2.0, 0.0) * (maximum - minimum) / (s * s);
        dragValue += d < 0 ? speed : -speed;
        dragValue = juce::jlimit (minimum, maximum, dragValue);
    }
    // dragValue itself is not rounded, so half steps add up over several events instead of being
    // lost.
    setValue (snapValue (dragValue, true), true);
    lastX = e.x;
    lastY = e.y;
}

void CPKDragEditLabel::mouseDoubleClick (const juce::MouseEvent&) { showEditor(); }

void CPKDragEditLabel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || maximum <= minimum || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    hideEditor (false);
    // One event moves the value by one interval, whatever the size of deltaY.
    setValue (snapValue (wheel.deltaY < 0 ? value - interval : value + interval, false), true);
}

void CPKDragEditLabel::apply (bool commit, bool restore)
{
    // Focus is read once, before setValue, because storing closes the editor and may change it.
    // While the label or its editor has focus, typing without a commit stores nothing.
    const bool focused = hasKeyboardFocus (true);
    if (commit || ! focused)
        setValue (snapValue (getValueFromText (getText()), false), true);
    if ((commit || restore) && focused)
    {
        grabKeyboardFocus();
        CPKLabel::setText (getTextFromValue (value), true);
    }
}

void CPKDragEditLabel::textEditorTextChanged (juce::TextEditor&) { apply (false, false); }

void CPKDragEditLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The editor is closed with its text kept, since apply reads the entry back through getText.
    hideEditor (false);
    apply (true, false);
    // An invalid or out-of-range entry shows the value actually kept.
    CPKLabel::setText (getTextFromValue (value), true);
}

void CPKDragEditLabel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Here the typed text is discarded first, and the restore flag then puts the stored value's
    // text back if the focus is still here.
    hideEditor (true);
    apply (false, true);
}
