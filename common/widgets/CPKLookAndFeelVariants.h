#pragma once

#include "common/widgets/CPKLookAndFeel.h"

// The catalog panes' scroll bars: gold outlines on a clear slot, no text-editor outline.
class CPKLookAndFeelCatalog : public CPKLookAndFeel
{
public:
    using CPKLookAndFeel::CPKLookAndFeel;
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int w, int h, int direction, bool isVertical, bool isMouseOver,
                              bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int w, int h, bool isVertical, int thumbStart, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
};

// The marker line's and the pedal settings' menus use the smaller popup font (kind 20).
class CPKLookAndFeelMarker : public CPKLookAndFeel
{
public:
    using CPKLookAndFeel::CPKLookAndFeel;
    juce::Font getPopupMenuFont() override;
};

class CPKLookAndFeelPedal : public CPKLookAndFeelMarker
{
public:
    using CPKLookAndFeelMarker::CPKLookAndFeelMarker;
};

// The marker list's command cell: a black combo box with a plain frame, no pictures, no arrow.
class CPKLookAndFeelCommand : public CPKLookAndFeel
{
public:
    using CPKLookAndFeel::CPKLookAndFeel;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int, int, int, int, juce::ComboBox&) override;
};

// The item information tabs: glass lozenge buttons.
class CPKLookAndFeelTabButton : public CPKLookAndFeel
{
public:
    using CPKLookAndFeel::CPKLookAndFeel;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
};
