#pragma once

#include "common/widgets/CPKLookAndFeel.h"

// The look of the marker line's menus: the program's own, with the smaller menu font.
class CPKLookAndFeelMarker : public CPKLookAndFeel
{
public:
    CPKLookAndFeelMarker() = default;
    ~CPKLookAndFeelMarker() override = default;

    juce::Font getPopupMenuFont() override;
};
