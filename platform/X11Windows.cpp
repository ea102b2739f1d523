#include "platform/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>

namespace plektra::platform::x11
{
namespace
{
// Xlib is reached the way the toolkit reaches it: loaded at run time, so that programs without a
// display (the tools, the tests of the headless parts) never need it.
struct Xlib
{
    void* handle = nullptr;
    decltype (&::XOpenDisplay) openDisplay = nullptr;
    decltype (&::XCloseDisplay) closeDisplay = nullptr;
    decltype (&::XInternAtom) internAtom = nullptr;
    decltype (&::XChangeProperty) changeProperty = nullptr;
    decltype (&::XSetTransientForHint) setTransientForHint = nullptr;
    decltype (&::XSendEvent) sendEvent = nullptr;
    decltype (&::XFlush) flush = nullptr;

    Xlib()
    {
        handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr)
            handle = dlopen ("libX11.so.6", RTLD_LAZY);
        if (handle == nullptr)
            return;
        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (handle, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (handle, "XCloseDisplay"));
        internAtom = reinterpret_cast<decltype (internAtom)> (dlsym (handle, "XInternAtom"));
        changeProperty = reinterpret_cast<decltype (changeProperty)> (dlsym (handle, "XChangeProperty"));
        setTransientForHint = reinterpret_cast<decltype (setTransientForHint)> (dlsym (handle, "XSetTransientForHint"));
        sendEvent = reinterpret_cast<decltype (sendEvent)> (dlsym (handle, "XSendEvent"));
        flush = reinterpret_cast<decltype (flush)> (dlsym (handle, "XFlush"));
    }
    bool complete() const noexcept
    {
        return openDisplay != nullptr && closeDisplay != nullptr && internAtom != nullptr && changeProperty != nullptr
            && setTransientForHint != nullptr && sendEvent != nullptr && flush != nullptr;
    }
};
} // namespace

bool keepAboveOwnerOnly (unsigned long window, unsigned long owner)
{
    static const Xlib x;
    if (! x.complete() || window == 0)
        return false;
    Display* display = x.openDisplay (nullptr);
    if (display == nullptr)
        return false;
    const Window w = (Window) window;
    if (owner != 0)
        x.setTransientForHint (display, w, (Window) owner);
    const Atom state = x.internAtom (display, "_NET_WM_STATE", False);
    const Atom above = x.internAtom (display, "_NET_WM_STATE_ABOVE", False);
    const Atom skipTaskbar = x.internAtom (display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    x.changeProperty (display, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&skipTaskbar), 1);
    // A mapped window's state belongs to the window manager: it is asked as well.
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0; // remove
    e.xclient.data.l[1] = (long) above;
    e.xclient.data.l[3] = 1; // a normal application
    x.sendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    x.flush (display);
    x.closeDisplay (display);
    return true;
}
} // namespace plektra::platform::x11
