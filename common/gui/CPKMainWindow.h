#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's top-level window; its content is the main pane.
class CPKMainWindow : public juce::DocumentWindow
{
public:
    CPKMainWindow();
    ~CPKMainWindow() override;

    // Closing the main window ends the program through its ordinary shutdown.
    void closeButtonPressed() override;
};
