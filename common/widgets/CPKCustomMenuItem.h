#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A popup-menu entry with a small two-frame picture beside (or above) its text that lights up
// under the mouse; the metronome and pickup selectors build their menus from it.
class CPKCustomMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    CPKCustomMenuItem (juce::Image* picture, const juce::String& text, int kind);

    void getIdealSize (int& width, int& height) override
    {
        width = idealWidth;
        height = idealHeight;
    }
    void mouseEnter (const juce::MouseEvent&) override { highlight (true); }
    void mouseMove (const juce::MouseEvent&) override { highlight (true); }
    void mouseExit (const juce::MouseEvent&) override { highlight (false); }
    void paint (juce::Graphics&) override;
    bool isHighlightedByMouse() const noexcept { return highlighted; }

private:
    void highlight (bool on)
    {
        if (highlighted == on)
            return;
        highlighted = on;
        repaint();
    }

    juce::Image* image;
    juce::String text;
    juce::Font font;
    int idealWidth = 0, idealHeight = 0;
    int kind;
    bool highlighted = false;
};
