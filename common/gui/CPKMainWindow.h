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

    // Keys that no child used go to the global shortcuts; what they leave goes on to the toolkit.
    bool keyPressed (const juce::KeyPress& key) override;

    // Stores the window state text ("[fs] x y width height") in Window/Settings/PosAndSize.
    void saveWindowBounds();
};
