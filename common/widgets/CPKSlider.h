#pragma once

#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program's linear slider, drawn from up to three skin pictures: the track, a thumb that moves
// with the value, and an optional level picture revealed in proportion to the value.
class CPKSlider : public juce::Slider, public CPKTooltipCustomizer
{
public:
    CPKSlider (const juce::String& componentName = {}, juce::Image* thumb = nullptr, juce::Image* background = nullptr,
               juce::Image* extra = nullptr);

    virtual void setEnabled (bool enabled);
    void setSliderImages (juce::Image* thumb, juce::Image* background, juce::Image* extra);
    void setImageOffset (int x, int y) { offsetX = x; offsetY = y; }
    void setMouseDragSensitivity (int pixels);
    void setHintText (const juce::String& hint);
    const juce::String& getHintText() const noexcept { return hintText; }
    void setTooltip (const juce::String& text) override;
    juce::String getTextFromValue (double v) override;
    juce::Component* getTooltipComponent() override { return this; }

    // Where the pictures go for the present value (for painting and for tests).
    struct Layout
    {
        juce::Rectangle<int> background;
        juce::Rectangle<int> extraSource, extraDestination; // empty: the level picture is not drawn
        juce::Rectangle<int> thumb;                         // empty: no thumb
    };
    Layout layoutFor (double proportion) const;
    // The track as drawn: the background picture's size, shortened to the slider along its travel.
    juce::Point<int> trackSize() const;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    double keyPageStep = 10.0;
    bool fixedTextMode = false;
    int trailingCharsToDrop = 0;
    juce::String fixedText;
    int extraMode = 0;
    juce::Colour focusColour { 0xFF0000FFu };
    float focusAlpha = 0.5f;
    bool operable = true;
    bool stepUntilTooltipChanges = false;
    bool dragBlocked = false;
    bool widenFillBelowHalf = false;

protected:
    void sizeToPictures();
    // The event moved to where the toolkit reads the value whose thumb sits under the pointer.
    juce::MouseEvent pointedAtThumb (const juce::MouseEvent&);
    void step (double next);

    juce::Image *thumbImage = nullptr, *backImage = nullptr, *extraImage = nullptr;
    juce::String hintText;
    int offsetX = 0, offsetY = 0;
    int verticalThumbX = 1;
    int dragSensitivity = 250;
};

// A slider whose shown text its owner supplies and whose typed text reads as a balance (L, R, C),
// a percentage or a frequency.
class CPKComplexSlider : public CPKSlider
{
public:
    using CPKSlider::CPKSlider;

    juce::String getTextFromValue (double v) override;
    double getValueFromText (const juce::String& text) override;

    int valueTextKind = -1;
};
