#pragma once

#include "common/widgets/CPKHeldRepeat.h"
#include "common/widgets/CPKTooltipCustomizer.h"
#include "common/widgets/CPKWidgetClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The program's picture button: a strip of three state columns (normal, mouse over, pressed) by
// any number of rows, the row chosen by its owner, with an optional caption, blinking between two
// rows, and dropping its mouse-over look when the main window turns inactive.
class CPKTextButton : public juce::TextButton, public CPKTooltipCustomizer, public CPKWidgetTickListener
{
public:
    // The shortest blink period: the phase divides the clock by half the period.
    static constexpr int minimumBlinkPeriodMs = 2;

    CPKTextButton (const juce::String& buttonName = {}, const juce::String& tooltip = {});
    ~CPKTextButton() override;

    virtual void setEnabled (bool enabled);
    virtual void setHintText (const juce::String& hint);
    virtual juce::String getHintText() const { return hintText; }

    // The strip belongs to the image manager; the button is sized to one cell.
    void setButtonImage (juce::Image* strip, int rowCount);
    void setImageRow (int row);
    int getImageRow() const noexcept { return pictureRow; }
    // The row the button blinks with, -1 while it does not blink.
    int getBlinkRow() const noexcept { return blinkRow; }
    void setTextOffset (int dx, int dy);
    void setTextColour (juce::uint32 argb) { captionColour = argb; }
    void setOnTextColour (juce::uint32 argb) { onCaptionColour = argb; }
    void setMouseOverTextColour (juce::uint32 argb) { mouseOverCaptionColour = argb; }
    void setDisabledAlpha (float alpha) { disabledAlpha = alpha; }
    void setFocusOutlineColour (juce::Colour c) { focusColour = c; }
    juce::Colour getFocusOutlineColour() const noexcept { return focusColour; }
    void setFont (const juce::Font& f) { font = f; }
    juce::Font getFont() const { return font; }
    void setTextJustification (juce::Justification j);
    // Row -1 stops blinking; periods below 2 ms count as 2 ms.
    void startBlinking (int row, int periodMs);
    void setWindowActivityTracking (bool on);

    // Repeats while held by the mouse, on the toolkit's schedule (setRepeatSpeed), for a button
    // that clicks on release; a click then stands for as many steps as the time held has come to
    // since the last one, which its owner takes with takeHeldSteps. A slow program's repeat timer
    // comes round less often than the schedule asks, and a hold counted in timer ticks gave it
    // fewer steps than the same hold gives a quick one.
    void setHeldRepeat (int initialDelayMs, int repeatDelayMs, int minimumDelayMs = -1);
    // [message] In a click callback: the steps this click stands for. Under a hold, those the time
    // held owes that no earlier click took (none while the release is on its way: its click takes
    // the rest, measured between the press's and the release's own event times, less the time the
    // pointer spent off the button); 1 for any other click.
    int takeHeldSteps();

    // The strip cell painted in the present state: column by mouse state, row by the blink.
    int columnFor (bool isMouseOver, bool isButtonDown) const noexcept { return isButtonDown ? 2 : (isMouseOver ? 1 : 0); }
    int rowShown() const noexcept;

    void setTooltip (const juce::String& text) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void widgetTick() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::Component* getTooltipComponent() override { return this; }

    // Public so that the owners and the look and feel use them directly.
    int pictureRow = 0;
    int textOffsetX = 0, textOffsetY = 0;
    juce::Colour focusColour { 0xFF0000FFu };

private:
    void registerForTicks();

    juce::Image* strip = nullptr;
    int rowCount = 0;
    juce::String hintText;
    float disabledAlpha = 0.5f;
    juce::Font font { 11.0f };
    juce::Justification justification { 12 };
    juce::uint32 captionColour = 0, onCaptionColour = 0, mouseOverCaptionColour = 0;
    int blinkRow = -1, blinkPeriod = 500, blinkClock = 0;
    bool registered = false, mainWindowSeenActive = false, trackWindow = false;
    int tickCount = 0;

    // Begins a hold once the button shows itself down under a press, and keeps the time the
    // pointer spent off the button out of it.
    void followHold (const juce::MouseEvent& e);

    struct Hold
    {
        bool active = false;
        bool releasing = false;
        juce::int64 pressedAt = 0, releasedAt = 0; // the mouse events' own times, in ms
        double pressSeenAt = 0.0;                  // when the press was handled, hi-res ms
        double offSince = -1.0, offMs = 0.0;       // off the button: since when, and how long before
        int counted = 0;
    };
    std::optional<CPKHeldRepeat> heldRepeat;
    Hold hold;
};
