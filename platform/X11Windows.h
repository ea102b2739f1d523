#pragma once

#include <vector>

// Window-manager hints JUCE 7 does not give on X11: it makes a "temporary" window an
// override-redirect one that no window manager focuses or stacks, and turns always-on-top into a
// place above every window of every program. The floating windows are normal windows instead, tied
// to the main window: above it, and below any window opened after them.
namespace plektra::platform::x11
{
// Marks the native window `window` (an X window ID) as transient for `owner` (0: none), which a
// window manager keeps above its owner, and takes it out of the layer above all other windows
// (_NET_WM_STATE_ABOVE), both in its state property (which then holds only the missing task-bar
// entry) and by a request to a running window manager. False when there is no X display or no Xlib.
bool keepAboveOwnerOnly (unsigned long window, unsigned long owner);
// The window `window` is transient for (its WM_TRANSIENT_FOR), 0 for none or without a display.
// [message]
unsigned long transientOwner (unsigned long window);

// Raises the native window `window` over its siblings. A temporary window (a hint) is one that no
// window manager stacks, and the toolkit's "to front" only asks a window manager: shown again, it
// would stay under every window opened since it was made. False without a display. [message]
bool raiseOverSiblings (unsigned long window);

// Whether the window manager keeps the window maximised (both _NET_WM_STATE_MAXIMIZED states);
// false without a display. [message]
bool isMaximised (unsigned long window);
// Asks for the window to be maximised: in its state property, which a window manager reads when
// the window is first shown, and by a request to a running one. [message]
bool askToMaximise (unsigned long window);
// Asks the running window manager to maximise the shown window, on `display`, the X connection that
// made the window: after the requests made on it before (a move of the window), which the window
// manager then carries out first. Its state property stays the window manager's. False without
// Xlib, display or window. [message]
bool askToMaximiseShown (void* display, unsigned long window);
// Gives the window manager the window's size as both its least and its greatest (WM_NORMAL_HINTS,
// the hints' other fields kept): a window of a fixed size, for which a window manager offers neither
// resizing nor maximising. `display` is the X connection that made the window: requests on one
// connection keep their order, so the toolkit's own later rewrite of the hints cannot be overtaken
// by this one, nor overtake it unseen. False without Xlib, display or window. [message]
bool holdSize (void* display, unsigned long window, int width, int height);
// Gives the window manager the least and greatest sizes of the window's content (WM_NORMAL_HINTS,
// the hints' other fields kept), which it keeps to as the user resizes or maximises the window.
// `display` as for holdSize. False without Xlib, display or window, or for limits that hold no size.
// [message]
bool limitSize (void* display, unsigned long window, int minWidth, int minHeight, int maxWidth, int maxHeight);
// Tells the window manager, in the window's Motif hints (_MOTIF_WM_HINTS), that the window can be
// moved, and closed and minimised when it has those buttons, but neither resized nor maximised; a
// window with a title bar gets a border, its title and its window menu, one without no decoration.
// The toolkit writes these hints only when some client has made their atom before the program
// opened its display (a window manager started earlier), so a window manager started later found
// none. `display` as for holdSize. False without Xlib, display or window. [message]
bool offerNeitherResizeNorMaximise (void* display, unsigned long window, bool titleBar, bool closeButton, bool minimiseButton);
// Whether the window is viewable: mapped, and so is every window that holds it (a window manager's
// frame). `display` is the toolkit's connection. False without Xlib, display or window. [message]
bool isViewable (void* display, unsigned long window);
// Asks for the keyboard focus for `window` (viewable, one of the toolkit's: it hears of its
// properties' changes), stamped with the server's time now: of a running window manager, through
// _NET_ACTIVE_WINDOW as an application's request, and of X, which keeps a focus given after that
// time (a click in another window) rather than this request. Events that arrived meanwhile wait in
// Xlib's queue. `display` as for isViewable; false without Xlib, display or window, or when the
// server's time did not come back (a window that is gone).
bool askForFocus (void* display, unsigned long window);
// Where each window lies in the screen's stack, by the root window's child that holds it (its frame
// under a window manager): 0 at the bottom, higher above; -1 for a window not found or without a
// display. [message]
std::vector<int> stackingPlaces (const std::vector<unsigned long>& windows);
} // namespace plektra::platform::x11
