#include "tools/PKExec/SystemTrayHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace plektra::tools::pkexec
{
namespace
{
Display* displayOf (void* d)
{
    return static_cast<Display*> (d);
}
} // namespace

SystemTrayHost::SystemTrayHost()
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;
    display = d;
    const auto name = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (d));
    selection = XInternAtom (d, name.c_str(), False);
}

SystemTrayHost::~SystemTrayHost()
{
    if (display != nullptr)
        XCloseDisplay (displayOf (display));
}

unsigned long SystemTrayHost::owner()
{
    if (display == nullptr)
        return 0;
    auto* d = displayOf (display);
    const auto now = XGetSelectionOwner (d, selection);
    // The reply came after any event the server sent before it: a watched window that has gone
    // has its end in the queue by now. The window's other events are of no use here and go too.
    bool gone = false;
    XEvent event;
    while (watched != 0 && XCheckWindowEvent (d, watched, StructureNotifyMask, &event))
        gone = gone || event.type == DestroyNotify;
    if (now == watched && ! gone)
        return now;
    if (now != 0 || watched != 0)
        ++trays;
    watched = now;
    if (now != 0)
    {
        // A window that goes before this arrives gives an error, which the toolkit's handler
        // ignores; the next look then finds the selection without an owner or with another one.
        XSelectInput (d, now, StructureNotifyMask);
        XFlush (d);
    }
    return now;
}

void SystemTrayHost::setIconSize (unsigned long window, int size) const
{
    if (display == nullptr || window == 0)
        return;
    auto* d = displayOf (display);
    if (auto* hints = XAllocSizeHints())
    {
        hints->flags = PMinSize | PBaseSize;
        hints->min_width = hints->min_height = size;
        hints->base_width = hints->base_height = size;
        XSetWMNormalHints (d, window, hints);
        XFree (hints);
    }
    // Done before the caller asks the tray for a place over the toolkit's own connection.
    XSync (d, False);
}

bool SystemTrayHost::isEmbedded (unsigned long window) const
{
    if (display == nullptr || window == 0)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (displayOf (display), window, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree (children);
    return parent != 0 && parent != root;
}
} // namespace plektra::tools::pkexec
