#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A JUCE fade-out leaves its component transparent (alpha 0) once it ends, and a fade still running
// hides the component again when it ends: a component shown with setVisible alone after a fade stays
// blank. Every fade of the panes goes through here, and so does every showing of a faded component.
namespace CPKFade
{
// The animator that fades when none is named: the desktop's.
juce::ComponentAnimator& defaultAnimator();

// Shows `c` whole: a fade of it on `animator` stops where it is, its alpha is back to 1, it is
// visible.
void showAgain (juce::Component& c, juce::ComponentAnimator& animator = defaultAnimator());

// Fades `c` out over `ms`: a picture of it fades where it is shown, and the component itself is
// hidden at once (off screen it is only hidden).
void fadeOut (juce::Component& c, int ms, juce::ComponentAnimator& animator = defaultAnimator());

// Shows `c` again and fades it out at once: a flash, or a text that shows and goes.
void flash (juce::Component& c, int ms, juce::ComponentAnimator& animator = defaultAnimator());

// Ends every fade of the default animator at once, taking the pictures away: called as the program
// quits, while the windowing system is still there. The desktop ends them only as it goes itself,
// after the display is closed, and a picture's window then dies on the closed connection.
void endAll();
} // namespace CPKFade
