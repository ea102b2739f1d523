#pragma once

// Window-manager hints JUCE 7 does not give on X11: it makes a "temporary" window an
// override-redirect one that no window manager focuses or stacks, and ignores always-on-top. The
// floating windows are normal windows instead, held above the others and tied to the main window.
namespace plektra::platform::x11
{
// Marks the native window `window` (an X window ID) as transient for `owner` (0: none) and as kept
// above the others (_NET_WM_STATE_ABOVE), both as a property and as a request to a running window
// manager. False when there is no X display or no Xlib.
bool keepAboveAndTransientFor (unsigned long window, unsigned long owner);
} // namespace plektra::platform::x11
