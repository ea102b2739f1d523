/*
 * Declares a number label and the listener interface through which it can report to its owner. The
 * current value sits beside its range, interval and decimal places, and pointer, wheel and text
 * editor callbacks are overridden here to change it. Subclasses can adjust an attempted value in
 * snapValue, and the proportion helpers convert between the range and 0 to 1.
 */
#pragma once

#include "common/widgets/CPKLabel.h"

class CPKDragEditLabel;

class CPKDragEditLabelListener
{
public:
    virtual ~CPKDragEditLabelListener() = default;
    virtual void dragEditLabelValueChanged (CPKDragEditLabel*) {}
};

// A number shown as a label: dragged up and down, turned with the wheel, or typed after a double
// click, within a range with a step.
class CPKDragEditLabel : public CPKLabel
{
public:
    CPKDragEditLabel (const juce::String& componentName = {}, const juce::String& text = {});

    virtual void hideEditor (bool discard) { juce::Label::hideEditor (discard); }
    virtual double snapValue (double attempted, bool /*dragging*/) { return attempted; }
    virtual void setValue (double value, bool sendNotification, bool synchronous = false);
    virtual double getValue() const noexcept { return value; }
    virtual void setRange (double minimum, double maximum, double interval);

    // The range must not be empty, since its width is the divisor. With the default 0 to 127, 63.5
    // gives 0.5.
    double valueToProportion (double v) const { return (v - minimum) / (maximum - minimum); }
    // Does not clamp: over 0 to 127, a proportion of 1.5 gives 190.5.
    double proportionToValue (double p) const { return minimum + (maximum - minimum) * p; }
    static double getValueFromText (const juce::String& text);
    juce::String getTextFromValue (double v) const;
    double constrain (double v) const;
    int getDecimalPlaces() const noexcept { return decimalPlaces; }
    // Digits after the point for an interval: 1 -> 0, 0.1 -> 1, 0.25 -> 2, at most 7, never below 0.
    static int decimalPlacesFor (double interval);

    // Holds one listener, not owned: a second call replaces the first.
    void setListener (CPKDragEditLabelListener* l) { listener = l; }
    void setDragSensitivity (int pixels) { dragSensitivity = juce::jmax (1, pixels); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    // Empty so that juce::Label's release handling, which can open the editor on a single click,
    // does not run.
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override {}

private:
    void apply (bool commit, bool restore);
    void store (double v, bool notify);

    double value = 0.0, minimum = 0.0, maximum = 127.0, interval = 1.0, dragValue = 0.0;
    int decimalPlaces = 0;
    int lastX = 0, lastY = 0;
    int dragSensitivity = 100;
    CPKDragEditLabelListener* listener = nullptr;
};
