/*
 * Sets and reads window-manager properties of X11 windows: owner, maximised state, size limits,
 * decorations, stacking order and focus. Xlib is loaded once into a shared table of function
 * pointers, and a call answers false, 0 or -1 places when that table is incomplete. Functions that
 * take only window ids go through `withDisplay`, which opens and closes a connection for each
 * call. Those that take `connection` use the caller's own Display, so their requests stay in order
 * with the caller's earlier ones. What the window manager decides is asked for by client messages
 * to the root window, so a true answer means the request was sent, not granted.
 */
#include "platform/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace plektra::platform::x11
{
namespace
{
// Xlib is reached the way the toolkit reaches it: loaded at run time, so that programs without a
// display (the tools, the tests of the headless parts) never need it.
struct Xlib
{
    // Never closed: the table lives in a static, and its pointers stay valid only while the
    // library is loaded.
    void* handle = nullptr;
    // The X11 headers supply types and macros only. `decltype` does not evaluate its operand, so
    // naming the function here creates no link-time need for libX11.
    decltype (&::XOpenDisplay) openDisplay = nullptr;
    decltype (&::XCloseDisplay) closeDisplay = nullptr;
    decltype (&::XInternAtom) internAtom = nullptr;
    decltype (&::XChangeProperty) changeProperty = nullptr;
    decltype (&::XSetTransientForHint) setTransientForHint = nullptr;
    decltype (&::XSendEvent) sendEvent = nullptr;
    decltype (&::XFlush) flush = nullptr;
    decltype (&::XGetWindowProperty) getWindowProperty = nullptr;
    decltype (&::XFree) free = nullptr;
    decltype (&::XRaiseWindow) raiseWindow = nullptr;
    decltype (&::XQueryTree) queryTree = nullptr;
    decltype (&::XAllocSizeHints) allocSizeHints = nullptr;
    decltype (&::XGetWMNormalHints) getNormalHints = nullptr;
    decltype (&::XSetWMNormalHints) setNormalHints = nullptr;
    decltype (&::XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype (&::XSetInputFocus) setInputFocus = nullptr;
    decltype (&::XSync) sync = nullptr;
    decltype (&::XCheckIfEvent) checkIfEvent = nullptr;

    Xlib()
    {
        // RTLD_NOLOAD answers a handle only if the library is already in the process, so a copy
        // the toolkit loaded is shared. The plain dlopen below is for the case where nobody has
        // loaded it yet.
        handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr)
            handle = dlopen ("libX11.so.6", RTLD_LAZY);
        if (handle == nullptr)
            return;
        // dlsym gives null for a name it can't find; nothing is checked here because `complete()`
        // tests the pointers together.
        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (handle, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (handle, "XCloseDisplay"));
        internAtom = reinterpret_cast<decltype (internAtom)> (dlsym (handle, "XInternAtom"));
        changeProperty = reinterpret_cast<decltype (changeProperty)> (dlsym (handle, "XChangeProperty"));
        setTransientForHint = reinterpret_cast<decltype (setTransientForHint)> (dlsym (handle, "XSetTransientForHint"));
        sendEvent = reinterpret_cast<decltype (sendEvent)> (dlsym (handle, "XSendEvent"));
        flush = reinterpret_cast<decltype (flush)> (dlsym (handle, "XFlush"));
        getWindowProperty = reinterpret_cast<decltype (getWindowProperty)> (dlsym (handle, "XGetWindowProperty"));
        free = reinterpret_cast<decltype (free)> (dlsym (handle, "XFree"));
        raiseWindow = reinterpret_cast<decltype (raiseWindow)> (dlsym (handle, "XRaiseWindow"));
        queryTree = reinterpret_cast<decltype (queryTree)> (dlsym (handle, "XQueryTree"));
        allocSizeHints = reinterpret_cast<decltype (allocSizeHints)> (dlsym (handle, "XAllocSizeHints"));
        getNormalHints = reinterpret_cast<decltype (getNormalHints)> (dlsym (handle, "XGetWMNormalHints"));
        setNormalHints = reinterpret_cast<decltype (setNormalHints)> (dlsym (handle, "XSetWMNormalHints"));
        getWindowAttributes = reinterpret_cast<decltype (getWindowAttributes)> (dlsym (handle, "XGetWindowAttributes"));
        setInputFocus = reinterpret_cast<decltype (setInputFocus)> (dlsym (handle, "XSetInputFocus"));
        sync = reinterpret_cast<decltype (sync)> (dlsym (handle, "XSync"));
        checkIfEvent = reinterpret_cast<decltype (checkIfEvent)> (dlsym (handle, "XCheckIfEvent"));
    }
    // A function added to the table needs its member, its dlsym line and a test here. Without the
    // test, a missing symbol would show up as a call through a null pointer. When the library
    // could not be loaded the members keep their null defaults, so this answers false too.
    bool complete() const noexcept
    {
        return openDisplay != nullptr && closeDisplay != nullptr && internAtom != nullptr && changeProperty != nullptr
            && setTransientForHint != nullptr && sendEvent != nullptr && flush != nullptr && getWindowProperty != nullptr
            && free != nullptr && raiseWindow != nullptr && queryTree != nullptr && allocSizeHints != nullptr
            && getNormalHints != nullptr && setNormalHints != nullptr && getWindowAttributes != nullptr && setInputFocus != nullptr
            && sync != nullptr && checkIfEvent != nullptr;
    }
};

// Asks a running window manager to add (1) or remove (0) one or two of the window's states.
void askForState (const Xlib& x, Display* display, Window w, long action, Atom first, Atom second)
{
    // Zeroed first, so the fifth data item, which is not set below, goes out as 0.
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = x.internAtom (display, "_NET_WM_STATE", False);
    // Format 32 means the data travels as the five longs of `data.l`.
    e.xclient.format = 32;
    e.xclient.data.l[0] = action;
    e.xclient.data.l[1] = (long) first;
    // None (0) here means that only `first` is to change, as when `keepAboveOwnerOnly` removes a
    // single state.
    e.xclient.data.l[2] = (long) second;
    e.xclient.data.l[3] = 1; // a normal application
    // Sent to the root with the substructure masks because that is where a window manager listens;
    // the window itself would not pass it on. The event sits in Xlib's output buffer until the
    // caller flushes.
    x.sendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// The window's _NET_WM_STATE atoms.
std::vector<Atom> stateAtoms (const Xlib& x, Display* display, Window w)
{
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom state = x.internAtom (display, "_NET_WM_STATE", False);
    // Reads from the start of the property, at most 64 items of 32 bits. A window without the
    // property gives type None and no items, so the list stays empty.
    if (x.getWindowProperty (display, w, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
        && data != nullptr)
    {
        // Xlib hands format 32 data over as an array of C longs, 8 bytes each on 64-bit systems,
        // and Atom has that same width. Any other type or format must not be read through this
        // cast.
        if (type == XA_ATOM && format == 32)
            atoms.assign (reinterpret_cast<Atom*> (data), reinterpret_cast<Atom*> (data) + count);
        // Freed whether or not the type matched, since Xlib allocated the buffer either way.
        x.free (data);
    }
    return atoms;
}

// The children of `w`, from the bottom of its stack up, and its parent.
std::vector<Window> childrenOf (const Xlib& x, Display* display, Window w, Window& parent)
{
    Window root = None, *children = nullptr;
    unsigned int count = 0;
    // Set before the query, so that a failed one reads as "no parent" and ends the climb in
    // `stackingPlaces`.
    parent = None;
    std::vector<Window> list;
    if (x.queryTree (display, w, &root, &parent, &children, &count) == 0)
        return list;
    // Null when the window has no children; the parent is still valid then.
    if (children != nullptr)
    {
        list.assign (children, children + count);
        x.free (children);
    }
    return list;
}

// Runs `work` on a display connection of its own for `window`, through the one loaded Xlib; false
// when there is no Xlib, no window or no display, else what `work` answers.
const Xlib& xlib()
{
    // Built at the first call, which C++ guarantees happens once even with several threads. A
    // failed load is kept as well and not tried again.
    static const Xlib x;
    return x;
}

// `work` must not keep the Display or anything tied to it, as the connection is closed before this
// returns. Closing also sends what is still buffered. X errors, such as one for a window that no
// longer exists, go to the process-wide Xlib error handler.
bool withDisplay (unsigned long window, const std::function<bool (const Xlib&, Display*, Window)>& work)
{
    const auto& x = xlib();
    if (! x.complete() || window == 0)
        return false;
    // A null name makes Xlib take the display from the DISPLAY variable.
    Display* display = x.openDisplay (nullptr);
    if (display == nullptr)
        return false;
    const bool answer = work (x, display, (Window) window);
    x.closeDisplay (display);
    return answer;
}
} // namespace

// Ties the window to its owner, which window managers keep it above, and drops the "above all
// windows" state. An owner of 0 leaves an existing owner hint as it is.
bool keepAboveOwnerOnly (unsigned long window, unsigned long owner)
{
    return withDisplay (window, [owner] (const Xlib& x, Display* display, Window w) {
        if (owner != 0)
            x.setTransientForHint (display, w, (Window) owner);
        const Atom state = x.internAtom (display, "_NET_WM_STATE", False);
        const Atom above = x.internAtom (display, "_NET_WM_STATE_ABOVE", False);
        const Atom skipTaskbar = x.internAtom (display, "_NET_WM_STATE_SKIP_TASKBAR", False);
        // Replaces the whole list with this one atom, so "above" and any other state set earlier
        // are gone from the property. This covers a window not yet mapped, whose states are read
        // from the property when it is shown.
        x.changeProperty (display, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&skipTaskbar), 1);
        // A mapped window's state belongs to the window manager: it is asked as well.
        askForState (x, display, w, 0, above, None);
        x.flush (display);
        return true;
    });
}

// 0 stands for no owner and equally for no display or a property of an unexpected type.
unsigned long transientOwner (unsigned long window)
{
    unsigned long owner = 0;
    withDisplay (window, [&owner] (const Xlib& x, Display* display, Window w) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A length of 1 asks for one 32-bit item, which is one window id.
        if (x.getWindowProperty (display, w, XA_WM_TRANSIENT_FOR, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success
            && data != nullptr)
        {
            if (type == XA_WINDOW && format == 32 && count == 1)
                owner = (unsigned long) *reinterpret_cast<Window*> (data);
            x.free (data);
        }
        return true;
    });
    return owner;
}

// Changes the order only among windows with the same parent. For a top-level window a running
// window manager receives this as a request and may decide otherwise.
bool raiseOverSiblings (unsigned long window)
{
    return withDisplay (window, [] (const Xlib& x, Display* display, Window w) {
        x.raiseWindow (display, w);
        x.flush (display);
        return true;
    });
}

bool isMaximised (unsigned long window)
{
    return withDisplay (window, [] (const Xlib& x, Display* display, Window w) {
        const auto atoms = stateAtoms (x, display, w);
        const Atom vertical = x.internAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        const Atom horizontal = x.internAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        // Both directions are needed: a window stretched only in height counts as not maximised.
        return std::find (atoms.begin(), atoms.end(), vertical) != atoms.end() && std::find (atoms.begin(), atoms.end(), horizontal) != atoms.end();
    });
}

// Works before and after the window is shown: the property is what a window manager reads when it
// maps the window, the message is what it obeys afterwards.
bool askToMaximise (unsigned long window)
{
    return withDisplay (window, [] (const Xlib& x, Display* display, Window w) {
        const Atom state = x.internAtom (display, "_NET_WM_STATE", False);
        const Atom vertical = x.internAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        const Atom horizontal = x.internAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        auto atoms = stateAtoms (x, display, w);
        // Adds only what is missing, so other states survive and none is listed twice: {skip
        // taskbar, vertical} becomes {skip taskbar, vertical, horizontal}.
        for (auto a : { vertical, horizontal })
            if (std::find (atoms.begin(), atoms.end(), a) == atoms.end())
                atoms.push_back (a);
        x.changeProperty (display, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (atoms.data()), (int) atoms.size());
        askForState (x, display, w, 1, vertical, horizontal);
        x.flush (display);
        return true;
    });
}

// For a window already on screen: only the message is sent, and the property is left to the window
// manager.
bool askToMaximiseShown (void* connection, unsigned long window)
{
    const auto& x = xlib();
    auto* display = static_cast<Display*> (connection);
    if (! x.complete() || display == nullptr || window == 0)
        return false;
    askForState (x, display, (Window) window, 1, x.internAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                 x.internAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    x.flush (display);
    return true;
}

// Limits below 1 or a maximum under its minimum are refused before anything is sent. True also
// covers the case where the limits already held.
bool limitSize (void* connection, unsigned long window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    const auto& x = xlib();
    auto* display = static_cast<Display*> (connection);
    if (! x.complete() || display == nullptr || window == 0 || minWidth < 1 || minHeight < 1 || maxWidth < minWidth
        || maxHeight < minHeight)
        return false;
    XSizeHints* hints = x.allocSizeHints();
    if (hints == nullptr)
        return false;
    // Required by the call but not used afterwards. If the window has no hints yet, the flags are
    // cleared below so that the limits start from an empty set.
    long supplied = 0;
    // The place and size the toolkit gave stay; only the limits are added.
    if (x.getNormalHints (display, (Window) window, hints, &supplied) == 0)
        hints->flags = 0;
    // The flags are tested first because the width and height fields mean nothing unless their
    // flag is set.
    const bool held = (hints->flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize) && hints->min_width == minWidth
                   && hints->max_width == maxWidth && hints->min_height == minHeight && hints->max_height == maxHeight;
    // Each change of the property makes the window manager read it again: none when it holds.
    if (! held)
    {
        hints->min_width = minWidth;
        hints->max_width = maxWidth;
        hints->min_height = minHeight;
        hints->max_height = maxHeight;
        // Or-ed in, so the flags for position, increments and the like stay set.
        hints->flags |= PMinSize | PMaxSize;
        x.setNormalHints (display, (Window) window, hints);
        x.flush (display);
    }
    x.free (hints);
    return true;
}

// Equal limits leave no room to resize: 640 by 480 gives a minimum and maximum of 640 by 480.
bool holdSize (void* connection, unsigned long window, int width, int height)
{
    return limitSize (connection, window, width, height, width, height);
}

// Moving is always allowed, resizing and maximising never. With all three flags true the hints are
// {3, 44, 58, 0, 0}: functions 4+32+8, decorations 2+8+16+32. Without a title bar the decorations
// are 0, which asks for no frame at all, while the functions still apply.
bool offerNeitherResizeNorMaximise (void* connection, unsigned long window, bool titleBar, bool closeButton, bool minimiseButton)
{
    const auto& x = xlib();
    auto* display = static_cast<Display*> (connection);
    if (! x.complete() || display == nullptr || window == 0)
        return false;
    // The Motif layout: flags, functions, decorations, input mode, status.
    enum : long
    {
        // In Motif's functions and decorations, bit 1 means "all except those listed", so it must
        // stay out of both masks or the other bits would turn round.
        hasFunctions = 1,
        hasDecorations = 2,
        functionMove = 4,
        functionMinimise = 8,
        functionClose = 32,
        decorBorder = 2,
        decorTitle = 8,
        decorMenu = 16,
        decorMinimise = 32
    };
    // An array of long, not int: Xlib expects format 32 data as C longs and packs them itself.
    long hints[5] = { hasFunctions | hasDecorations, functionMove, 0, 0, 0 };
    if (closeButton)
        hints[1] |= functionClose;
    if (minimiseButton)
        hints[1] |= functionMinimise;
    if (titleBar)
        hints[2] = decorBorder | decorTitle | decorMenu | (minimiseButton ? long (decorMinimise) : 0L);
    const Atom motif = x.internAtom (display, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool same = false;
    if (x.getWindowProperty (display, (Window) window, motif, 0, 5, False, motif, &type, &format, &count, &after, &data) == Success
        && data != nullptr)
    {
        // The count is tested before the comparison, so five longs are read only when five
        // arrived.
        same = type == motif && format == 32 && count == 5 && std::equal (hints, hints + 5, reinterpret_cast<const long*> (data));
        x.free (data);
    }
    // As with the size hints: a window manager reads the property again at each change.
    if (! same)
    {
        x.changeProperty (display, (Window) window, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (hints), 5);
        x.flush (display);
    }
    return true;
}

// Answers one place per entry, in the order given; a larger number is nearer the top. With root
// children {A, frame, B}, a window inside the frame gets 1. Entries of 0 and windows not found
// keep -1, and two windows within the same frame share a place.
std::vector<int> stackingPlaces (const std::vector<unsigned long>& windows)
{
    std::vector<int> places (windows.size(), -1);
    // `withDisplay` refuses window 0, so any real one serves to get a connection; the work below
    // ignores which it was.
    const auto any = std::find_if (windows.begin(), windows.end(), [] (unsigned long w) { return w != 0; });
    if (any == windows.end())
        return places;
    withDisplay (*any, [&] (const Xlib& x, Display* display, Window) {
        Window parent = None;
        // Read once before the loop, so that all places refer to the same list and can be
        // compared.
        const auto top = childrenOf (x, display, DefaultRootWindow (display), parent);
        for (size_t i = 0; i < windows.size(); ++i)
        {
            // Up from the window to the root's child that holds it: its frame under a window manager.
            Window w = (Window) windows[i];
            // Ends at a match, above the root (whose parent is None) or after 16 levels. Each
            // level costs a round trip to the server.
            for (int depth = 0; w != None && depth < 16; ++depth)
            {
                if (const auto at = std::find (top.begin(), top.end(), w); at != top.end())
                {
                    places[i] = (int) (at - top.begin());
                    break;
                }
                // Called for `parent` only; the list of children is dropped.
                childrenOf (x, display, w, parent);
                w = parent;
            }
        }
        return true;
    });
    return places;
}

bool isViewable (void* connection, unsigned long window)
{
    const auto& x = xlib();
    auto* display = static_cast<Display*> (connection);
    if (! x.complete() || display == nullptr || window == 0)
        return false;
    XWindowAttributes attributes {};
    // Viewable means that the window and all its ancestors are mapped, so a mapped window inside
    // an unmapped frame gives false.
    return x.getWindowAttributes (display, (Window) window, &attributes) != 0 && attributes.map_state == IsViewable;
}

namespace
{
// Handed to `isStamp` through Xlib's untyped argument; it has to outlive the `checkIfEvent` call.
struct StampOf
{
    Window window;
    Atom property;
};

// The PropertyNotify of the empty append that asked the server for its time, and no other event:
// the rest of the queue stays for the toolkit.
Bool isStamp (Display*, XEvent* e, XPointer argument)
{
    // Xlib runs this while it searches its queue, so it must make no Xlib calls of its own.
    const auto* stamp = reinterpret_cast<const StampOf*> (argument);
    return e->type == PropertyNotify && e->xproperty.window == stamp->window && e->xproperty.atom == stamp->property;
}
} // namespace

// Gets a server timestamp, then asks the window manager and X for the focus with it. The window
// should be viewable by then (`isViewable` tells), since X answers a focus request for any other
// with an error. True means both requests went out, not that the focus arrived.
bool askForFocus (void* connection, unsigned long window)
{
    const auto& x = xlib();
    auto* display = static_cast<Display*> (connection);
    if (! x.complete() || display == nullptr || window == 0)
        return false;
    const auto w = (Window) window;
    // The server's time now: a change of one of the window's properties comes back stamped with it
    // (the toolkit's windows hear of their properties' changes), once the server has done it.
    const StampOf stamp { w, x.internAtom (display, "_PLEKTRA_FOCUS_STAMP", False) };
    // Appending nothing leaves the value unchanged but still raises PropertyNotify. Type and
    // format must stay the same from call to call, because X rejects an append that differs from
    // the stored property.
    x.changeProperty (display, w, stamp.property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    // Waits until the server has handled the append, so its event is in the queue before the
    // search below, which does not wait. False keeps the other queued events.
    x.sync (display, False);
    XEvent e {};
    // No event means that this connection does not listen for the window's property changes;
    // without a time, no focus is asked for.
    if (x.checkIfEvent (display, &e, isStamp, reinterpret_cast<XPointer> (const_cast<StampOf*> (&stamp))) == 0)
        return false;
    const Time now = e.xproperty.time;
    // The window manager is asked as an application asks, with the time of the request.
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = w;
    request.xclient.message_type = x.internAtom (display, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    // Source 1 marks the request as coming from an ordinary application, 2 would be a pager.
    request.xclient.data.l[0] = 1;
    request.xclient.data.l[1] = (long) now;
    x.sendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    // And X itself, for a window manager that gives new windows no focus and leaves the request; a
    // focus that came after `now` (the user's click elsewhere) is newer, and X keeps that one.
    x.setInputFocus (display, w, RevertToParent, now);
    x.flush (display);
    return true;
}
} // namespace plektra::platform::x11
