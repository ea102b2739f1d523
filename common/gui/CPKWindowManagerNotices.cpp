// Compiled without the shared precompiled header: the toolkit's X connection is declared only when
// its X headers are asked for before the toolkit's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
// The descriptors of the toolkit's run loop, which the connection stays out of.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "common/gui/CPKWindowManagerNotices.h"

#include "common/widgets/CPKXEventReader.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
::Display* toolkitDisplay()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr ? windowing->getDisplay() : nullptr;
}

// A round trip on the toolkit's connection: every request it made before has been carried out, and
// every event the server sent it before is in Xlib's queue (which the event reader hands on).
void syncToolkit()
{
    if (auto* display = toolkitDisplay())
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }
}

long maskFor (unsigned notices)
{
    using N = CPKWindowManagerNotices;
    long mask = NoEventMask;
    if ((notices & N::placeChanged) != 0)
        mask |= PropertyChangeMask | StructureNotifyMask;
    if ((notices & (N::mapped | N::unmapped | N::gone)) != 0)
        mask |= StructureNotifyMask;
    if ((notices & N::visibilityChanged) != 0)
        mask |= VisibilityChangeMask;
    if ((notices & (N::focusIn | N::focusOut)) != 0)
        mask |= FocusChangeMask;
    return mask;
}

// A focus change the user or the window manager made: not one of a pointer's grab, and not the
// pointer's own window.
bool isFocusMove (const XFocusChangeEvent& e)
{
    return (e.mode == NotifyNormal || e.mode == NotifyWhileGrabbed) && e.detail != NotifyPointer && e.detail != NotifyPointerRoot
        && e.detail != NotifyDetailNone;
}
} // namespace

// Waits for the connection's input off the message thread and hands each readiness on, one at a
// time: it waits again only once the message thread has read what came.
class CPKWindowManagerNotices::Waiter : private juce::Thread
{
public:
    Waiter (int connection, CPKWindowManagerNotices& owner) : juce::Thread ("X notices"), fd (connection), notices (owner)
    {
        if (::pipe2 (wake, O_CLOEXEC) != 0)
            wake[0] = wake[1] = -1;
        else
            startThread();
    }
    ~Waiter() override
    {
        signalThreadShouldExit();
        if (wake[1] >= 0)
        {
            const char byte = 0;
            [[maybe_unused]] const auto written = ::write (wake[1], &byte, 1);
        }
        drained.signal();
        stopThread (-1);
        for (const int end : wake)
            if (end >= 0)
                ::close (end);
    }
    // The message thread has read everything that came so far.
    void read() { drained.signal(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd waitFor[2] = { { fd, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
            if (::poll (waitFor, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (waitFor[1].revents != 0 || (waitFor[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                return;
            if ((waitFor[0].revents & POLLIN) == 0)
                continue;
            notices.triggerAsyncUpdate();
            drained.wait (-1);
        }
    }

    const int fd;
    CPKWindowManagerNotices& notices;
    int wake[2] { -1, -1 };
    juce::WaitableEvent drained;
};

CPKWindowManagerNotices* CPKWindowManagerNotices::get()
{
    if (instance != nullptr)
        return instance;
    auto* made = new CPKWindowManagerNotices();
    if (! made->open())
    {
        delete made;
        return nullptr;
    }
    instance = made;
    return instance;
}

CPKWindowManagerNotices::~CPKWindowManagerNotices()
{
    cancelPendingUpdate();
    waiter.reset();
    // Nothing is asked of X once the toolkit has let its library go.
    if (display != nullptr)
        if (auto* x = juce::X11Symbols::getInstanceWithoutCreating())
            x->xCloseDisplay (static_cast<::Display*> (display));
    if (instance == this)
        instance = nullptr;
}

bool CPKWindowManagerNotices::open()
{
    auto* toolkit = toolkitDisplay();
    if (toolkit == nullptr)
        return false;
    auto* x = juce::X11Symbols::getInstance();
    auto* own = x->xOpenDisplay (DisplayString (toolkit));
    if (own == nullptr)
        return false;
    display = own;
    root = (unsigned long) x->xRootWindow (own, x->xDefaultScreen (own));
    frameExtents = (unsigned long) x->xInternAtom (own, "_NET_FRAME_EXTENTS", False);
    windowState = (unsigned long) x->xInternAtom (own, "_NET_WM_STATE", False);
    waiter = std::make_unique<Waiter> (x->xConnectionNumber (own), *this);
    return true;
}

bool CPKWindowManagerNotices::isInToolkitLoop() const
{
    if (display == nullptr)
        return false;
    const auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    const int own = juce::X11Symbols::getInstance()->xConnectionNumber (static_cast<::Display*> (display));
    return std::find (fds.begin(), fds.end(), own) != fds.end();
}

void CPKWindowManagerNotices::select (unsigned long window)
{
    long mask = NoEventMask;
    if (window == root && newWindows != nullptr)
        mask |= SubstructureNotifyMask;
    if (const auto it = listeners.find (window); it != listeners.end())
        for (const auto& [listener, notices] : it->second)
            mask |= maskFor (notices);
    // A mask once selected stays: the window may be gone, and one listener's going takes nothing
    // from another's.
    mask |= selected[window];
    if (mask == selected[window] && mask != NoEventMask)
        return;
    selected[window] = mask;
    auto* x = juce::X11Symbols::getInstance();
    x->xSelectInput (static_cast<::Display*> (display), (::Window) window, mask);
    x->xFlush (static_cast<::Display*> (display));
}

bool CPKWindowManagerNotices::listen (unsigned long window, Listener& listener, unsigned notices)
{
    if (window == 0 || display == nullptr)
        return false;
    // The window exists for the server before a request of another connection names it.
    syncToolkit();
    listeners[window][&listener] |= notices;
    select (window);
    return true;
}

void CPKWindowManagerNotices::stopListening (unsigned long window, Listener& listener)
{
    const auto it = listeners.find (window);
    if (it == listeners.end())
        return;
    it->second.erase (&listener);
    if (it->second.empty())
        listeners.erase (it);
}

void CPKWindowManagerNotices::listenToNewWindows (Listener* listener)
{
    newWindows = listener;
    if (listener != nullptr && display != nullptr)
        select (root);
}

void CPKWindowManagerNotices::handleAsyncUpdate()
{
    auto* x = juce::X11Symbols::getInstance();
    auto* own = static_cast<::Display*> (display);
    if (own == nullptr)
        return;
    std::vector<unsigned long> created;
    std::map<unsigned long, unsigned> told;
    std::vector<Heard> sent;
    while (x->xEventsQueued (own, QueuedAfterReading) > 0)
        take (created, told, sent);
    // Everything that came has been read: the waiter waits for more from now on, also while one of
    // the events the toolkit is handed below runs a modal loop.
    if (waiter != nullptr)
        waiter->read();
    tell (created, told, sent);
}

void CPKWindowManagerNotices::hearAll()
{
    auto* x = juce::X11Symbols::getInstance();
    auto* own = static_cast<::Display*> (display);
    if (own == nullptr)
        return;
    // The round trip brings in whatever the server sent before it. The waiter is left as it is: a
    // readiness it has handed on is still answered by the update it asked for.
    x->xSync (own, False);
    std::vector<unsigned long> created;
    std::map<unsigned long, unsigned> told;
    std::vector<Heard> sent;
    while (x->xEventsQueued (own, QueuedAlready) > 0)
        take (created, told, sent);
    tell (created, told, sent);
}

CPKWindowManagerNotices::Standing CPKWindowManagerNotices::standingOf (unsigned long window)
{
    Standing standing;
    auto* own = static_cast<::Display*> (display);
    if (own == nullptr || window == 0)
        return standing;
    auto* x = juce::X11Symbols::getInstance();
    XWindowAttributes attributes {};
    standing.mapped = x->xGetWindowAttributes (own, (::Window) window, &attributes) != 0 && attributes.map_state != IsUnmapped;
    ::Window rootOf = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    standing.framed = x->xQueryTree (own, (::Window) window, &rootOf, &parent, &children, &count) != 0 && parent != rootOf;
    if (children != nullptr)
        x->xFree (children);
    return standing;
}

void CPKWindowManagerNotices::take (std::vector<unsigned long>& created, std::map<unsigned long, unsigned>& told, std::vector<Heard>& sent)
{
    auto* x = juce::X11Symbols::getInstance();
    auto* own = static_cast<::Display*> (display);
    while (x->xEventsQueued (own, QueuedAlready) > 0)
    {
        XEvent e {};
        x->xNextEvent (own, &e);
        unsigned notice = 0;
        switch (e.type)
        {
            case CreateNotify:
                if (e.xcreatewindow.parent == (::Window) root)
                    created.push_back ((unsigned long) e.xcreatewindow.window);
                break;
            case ConfigureNotify:
            case ReparentNotify:
            case GravityNotify:
                notice = placeChanged;
                break;
            case MapNotify:
                notice = placeChanged | mapped;
                break;
            case UnmapNotify:
                notice = unmapped;
                break;
            case VisibilityNotify:
                notice = visibilityChanged;
                break;
            case FocusIn:
                notice = isFocusMove (e.xfocus) ? (unsigned) focusIn : 0u;
                break;
            case FocusOut:
                notice = isFocusMove (e.xfocus) ? (unsigned) focusOut : 0u;
                break;
            case DestroyNotify:
                notice = gone;
                break;
            case PropertyNotify:
                if (e.xproperty.atom == (::Atom) frameExtents || e.xproperty.atom == (::Atom) windowState)
                    notice = placeChanged;
                break;
            default:
                break;
        }
        // The notices of the root window's children come on the root window, and name it first.
        const auto window = (unsigned long) e.xany.window;
        if (notice == 0 || window == root)
            continue;
        if (listeners.count (window) != 0)
        {
            told[window] |= notice;
            if (e.type == MapNotify)
                sent.push_back ({ window, { Sent::Kind::mapped } });
            else if (e.type == ReparentNotify)
                sent.push_back ({ window, { e.xreparent.parent == (::Window) root ? Sent::Kind::unframed : Sent::Kind::framed } });
            // The window manager's own notice of where the frame puts the window, on the screen
            // (the server's own notices count within the frame).
            else if (e.type == ConfigureNotify && e.xconfigure.send_event)
                sent.push_back ({ window, { Sent::Kind::configured, e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height } });
        }
        else if (notice == gone)
            selected.erase (window);
    }
}

void CPKWindowManagerNotices::tell (const std::vector<unsigned long>& created, const std::map<unsigned long, unsigned>& told,
                                     const std::vector<Heard>& sent)
{
    if (created.empty() && told.empty())
        return;
    // In the order sent, before anything else is handed on: a listener told may stop listening.
    for (const auto& [window, notice] : sent)
        if (const auto it = listeners.find (window); it != listeners.end())
        {
            const auto asked = it->second;
            for (const auto& [listener, wanted] : asked)
                if ((wanted & placeChanged) != 0 && listeners.count (window) != 0 && listeners[window].count (listener) != 0)
                    listener->windowManagerSent (window, notice);
        }
    // The toolkit takes its own copy first; one of the events handed on with it may close a window,
    // whose listener then stops listening.
    syncToolkit();
    CPKXEventReader::readQueuedEvents();
    for (const auto window : created)
        if (newWindows != nullptr)
            newWindows->windowManagerNoticed (window, CPKWindowManagerNotices::created);
    for (const auto& [window, notices] : told)
    {
        const auto it = listeners.find (window);
        if (it == listeners.end())
            continue;
        // A listener told may stop listening, or make another one stop.
        const auto asked = it->second;
        for (const auto& [listener, wanted] : asked)
        {
            const auto now = listeners.find (window);
            if (now == listeners.end() || now->second.count (listener) == 0)
                continue;
            if ((notices & wanted) != 0)
                listener->windowManagerNoticed (window, notices & wanted);
        }
        if ((notices & gone) != 0)
        {
            listeners.erase (window);
            selected.erase (window);
        }
    }
}
