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

unsigned long SystemTrayHost::owner() const
{
    if (display == nullptr)
        return 0;
    return XGetSelectionOwner (displayOf (display), selection);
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
