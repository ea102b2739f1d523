#include "common/widgets/CPKFade.h"

#include "platform/X11Windows.h"

namespace CPKFade
{
juce::ComponentAnimator& defaultAnimator() { return juce::Desktop::getInstance().getAnimator(); }

void showAgain (juce::Component& c, juce::ComponentAnimator& animator)
{
    animator.cancelAnimation (&c, false);
    c.setAlpha (1.0f);
    c.setVisible (true);
}

void fadeOut (juce::Component& c, int ms, juce::ComponentAnimator& animator)
{
    // The fade works on the component's own alpha; one that an earlier fade left transparent
    // would leave a picture of nothing.
    animator.cancelAnimation (&c, false);
    c.setAlpha (1.0f);
    // A window fades as a picture in a window of its own, which the library puts above the real
    // one by asking the window manager to lower the real one. A window manager lowers a transient
    // window with its owner: each time a floating window (transient for the main window) faded
    // out, the main window went under every other window on the screen (the debug window,
    // another program's). Such a window is hidden before its picture comes: the window manager
    // has let it go by the time the library asks, and lowers nothing.
    const bool ownedWindow = c.getParentComponent() == nullptr && c.isOnDesktop() && c.isShowing() && ms > 0
                             && plektra::platform::x11::transientOwner ((unsigned long) (juce::pointer_sized_uint) c.getWindowHandle()) != 0;
    if (ownedWindow)
    {
        c.setVisible (false);
        animator.animateComponent (&c, c.getBounds(), 0.0f, ms, true, 1.0, 1.0);
    }
    else
        animator.fadeOut (&c, ms);
    c.setVisible (false);
}

void flash (juce::Component& c, int ms, juce::ComponentAnimator& animator)
{
    showAgain (c, animator);
    fadeOut (c, ms, animator);
}

void endAll() { defaultAnimator().cancelAllAnimations (false); }
} // namespace CPKFade
