#pragma once

#include "common/widgets/CPKTooltipCustomizer.h"
#include "common/widgets/CPKWidgetClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    // The strip cell painted in the present state: column by mouse state, row by the blink.
    int columnFor (bool isMouseOver, bool isButtonDown) const noexcept { return isButtonDown ? 2 : (isMouseOver ? 1 : 0); }
    int rowShown() const noexcept;

    void setTooltip (const juce::String& text) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void widgetTick() override;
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
};
