// Compiled without the shared precompiled header: the toolkit's X connection is declared only when
// its X headers are asked for before the toolkit's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/gui/CPKModalFocus.h"

#include "common/widgets/CPKXEventReader.h"
#include "platform/X11Windows.h"

namespace
{
::Display* toolkitDisplay()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr ? windowing->getDisplay() : nullptr;
}

// The toolkit has read its own copy of what the server sent so far, and handled it.
void catchUpToolkit()
{
    if (auto* display = toolkitDisplay())
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync (display, False);
        }
        CPKXEventReader::readQueuedEvents();
    }
}

bool isToolkitWindow (unsigned long window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i); (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() == window)
            return true;
    return false;
}
} // namespace

void CPKModalFocus::watch()
{
    if (instance != nullptr)
        return;
    instance = new CPKModalFocus();
    if (! instance->open())
    {
        delete instance;
        instance = nullptr;
    }
}

CPKModalFocus::~CPKModalFocus()
{
    close();
    if (instance == this)
        instance = nullptr;
}

bool CPKModalFocus::open()
{
    // The toolkit's X connection first, as its first window would make it: Xlib is then loaded,
    // and set up for threads before any other call.
    auto* toolkit = juce::XWindowSystem::getInstance()->getDisplay();
    if (toolkit == nullptr)
        return false;
    auto* x = juce::X11Symbols::getInstance();
    auto* own = x->xOpenDisplay (DisplayString (toolkit));
    if (own == nullptr)
        return false;
    display = own;
    root = (unsigned long) x->xRootWindow (own, x->xDefaultScreen (own));
    // The root window's new children: the toolkit's top-level windows among them.
    x->xSelectInput (own, (::Window) root, SubstructureNotifyMask);
    x->xFlush (own);
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        follow ((unsigned long) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle());
    juce::LinuxEventLoop::registerFdCallback (x->xConnectionNumber (own), [this] (int) { read(); });
    return true;
}

void CPKModalFocus::close()
{
    if (display == nullptr)
        return;
    // Nothing is asked of X once the toolkit has let its library go.
    if (auto* x = juce::X11Symbols::getInstanceWithoutCreating())
    {
        juce::LinuxEventLoop::unregisterFdCallback (x->xConnectionNumber (static_cast<::Display*> (display)));
        x->xCloseDisplay (static_cast<::Display*> (display));
    }
    display = nullptr;
}

bool CPKModalFocus::follow (unsigned long w)
{
    if (w == 0 || ! followed.insert (w).second)
        return viewable.count (w) != 0;
    auto* x = juce::X11Symbols::getInstance();
    auto* own = static_cast<::Display*> (display);
    x->xSelectInput (own, (::Window) w, StructureNotifyMask | VisibilityChangeMask | FocusChangeMask);
    // Mapped before the selection took: no visibility notice tells it.
    if (plektra::platform::x11::isViewable (own, w))
        viewable.insert (w);
    return viewable.count (w) != 0;
}

void CPKModalFocus::read()
{
    auto* x = juce::X11Symbols::getInstance();
    // A look's own requests on this connection read what came meanwhile into Xlib's queue, which
    // the socket then no longer tells: read on until that queue is empty.
    while (display != nullptr && x->xEventsQueued (static_cast<::Display*> (display), QueuedAfterReading) > 0)
    {
        auto* own = static_cast<::Display*> (display);
        bool told = false, mayAsk = false, focusMoved = false;
        while (x->xEventsQueued (own, QueuedAlready) > 0)
        {
            XEvent e {};
            x->xNextEvent (own, &e);
            switch (e.type)
            {
                case CreateNotify:
                    if (e.xcreatewindow.parent == (::Window) root && isToolkitWindow (e.xcreatewindow.window))
                    {
                        mayAsk = follow (e.xcreatewindow.window) || mayAsk;
                        told = true;
                    }
                    break;
                case VisibilityNotify:
                    if (followed.count (e.xvisibility.window) != 0 && viewable.insert (e.xvisibility.window).second)
                        told = mayAsk = true;
                    break;
                case UnmapNotify:
                    told = viewable.erase (e.xunmap.window) != 0 || told;
                    break;
                case DestroyNotify:
                    if (followed.erase (e.xdestroywindow.window) != 0)
                    {
                        viewable.erase (e.xdestroywindow.window);
                        told = true;
                    }
                    break;
                case FocusIn:
                    if (followed.count (e.xfocus.window) != 0)
                    {
                        // Taken by another of the program's windows before the box had it: asked again.
                        mayAsk = e.xfocus.window != (::Window) window || mayAsk;
                        told = focusMoved = true;
                    }
                    break;
                default:
                    break;
            }
        }
        if (! told)
            continue;
        // The toolkit takes its own copy of a focus change first: the box's window is focused for it.
        if (focusMoved)
            catchUpToolkit();
        look (mayAsk);
    }
}

void CPKModalFocus::look (bool mayAsk)
{
    auto* top = juce::Component::getCurrentlyModalComponent();
    auto* shown = top != nullptr ? top->getTopLevelComponent() : nullptr;
    auto* peer = shown != nullptr && shown->isShowing() ? shown->getPeer() : nullptr;
    auto* toolkit = toolkitDisplay();
    if (peer == nullptr || toolkit == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresKeyPresses) != 0)
    {
        // Shown again later, the box is asked for as a new one.
        box = nullptr;
        window = 0;
        return;
    }
    const auto handle = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (top != box.getComponent() || handle != window)
    {
        box = top;
        window = handle;
        settled = false;
        requests = 0;
        mayAsk = true;
    }
    if (settled)
        return;
    if (peer->isFocused())
    {
        settled = true;
        if (! top->hasKeyboardFocus (true))
            top->grabKeyboardFocus();
        return;
    }
    // Not viewable yet: its visibility notice comes once it is.
    if (! mayAsk || requests == maxRequests || ! follow (handle))
        return;
    ++requests;
    plektra::platform::x11::askForFocus (toolkit, handle);
    // The request's answer brought along whatever events came before it, and a box shown before
    // the main window (whose reader hands such events on) has no other reader.
    CPKXEventReader::readQueuedEvents();
}
