// Compiled without the shared precompiled header: the toolkit's X connection is declared only when
// its X headers are asked for before the toolkit's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/gui/CPKWindowPlacement.h"

#include "common/gui/CPKWindowHelpers.h"
#include "common/widgets/CPKXEventReader.h"
#include "platform/X11Windows.h"

#include <map>
#include <set>

namespace
{
// The toolkit's own X connection, or null without a display.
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

// The window manager's notices on the windows that wait for their place, heard on an X connection of
// their own, open while any window waits. The toolkit hears them on its own connection too, but tells
// no component of a frame's size or a state that changed; once the toolkit has read its own copy of
// what was heard, the window's helper looks again. Windows are never deselected: one may be gone
// already (a request naming it would be an error), and closing the connection drops every selection.
class WindowManagerNotices
{
public:
    static WindowManagerNotices& get()
    {
        static WindowManagerNotices notices;
        return notices;
    }

    // Whether the window's notices are heard from now on.
    bool listen (unsigned long window, CPKWindowPlacement& placement)
    {
        if (window == 0 || ! open())
            return false;
        // The window exists for the server before a request of another connection names it.
        syncToolkit();
        listeners[window] = &placement;
        auto* x = juce::X11Symbols::getInstance();
        x->xSelectInput (display, (::Window) window, PropertyChangeMask | StructureNotifyMask);
        // What came before the selection is told as it stands after it: mapped, and framed (a
        // window manager places a window as it frames it).
        XWindowAttributes attributes {};
        const bool mapped = x->xGetWindowAttributes (display, (::Window) window, &attributes) != 0 && attributes.map_state != IsUnmapped;
        ::Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        const bool framed = x->xQueryTree (display, (::Window) window, &root, &parent, &children, &count) != 0 && parent != root;
        if (children != nullptr)
            x->xFree (children);
        placement.heard ({ mapped ? CPKWindowPlacement::Notice::Kind::mapped : CPKWindowPlacement::Notice::Kind::none, {} });
        if (framed)
            placement.heard ({ CPKWindowPlacement::Notice::Kind::framedAndPlaced, {} });
        return true;
    }

    // Every notice the server has sent so far, told to the windows' helpers in order.
    void hearAll()
    {
        if (display == nullptr)
            return;
        juce::X11Symbols::getInstance()->xSync (display, False);
        read();
    }

    void stopListening (unsigned long window)
    {
        listeners.erase (window);
        if (listeners.empty())
            close();
    }

private:
    WindowManagerNotices() = default;
    // Nothing is asked of X as the process ends: the toolkit may have let its library go already.
    ~WindowManagerNotices() = default;

    bool open()
    {
        if (display != nullptr)
            return true;
        auto* toolkit = toolkitDisplay();
        if (toolkit == nullptr)
            return false;
        auto* x = juce::X11Symbols::getInstance();
        display = x->xOpenDisplay (DisplayString (toolkit));
        if (display == nullptr)
            return false;
        frameExtents = x->xInternAtom (display, "_NET_FRAME_EXTENTS", False);
        windowState = x->xInternAtom (display, "_NET_WM_STATE", False);
        juce::LinuxEventLoop::registerFdCallback (x->xConnectionNumber (display), [this] (int) { read(); });
        return true;
    }

    void close()
    {
        if (display == nullptr)
            return;
        auto* x = juce::X11Symbols::getInstance();
        juce::LinuxEventLoop::unregisterFdCallback (x->xConnectionNumber (display));
        x->xCloseDisplay (display);
        display = nullptr;
    }

    void read()
    {
        std::set<unsigned long> told;
        auto* x = juce::X11Symbols::getInstance();
        while (display != nullptr && x->xPending (display) > 0)
        {
            XEvent e {};
            x->xNextEvent (display, &e);
            const bool aboutPlace = e.type == ConfigureNotify || e.type == ReparentNotify || e.type == GravityNotify
                                 || e.type == MapNotify
                                 || (e.type == PropertyNotify && (e.xproperty.atom == frameExtents || e.xproperty.atom == windowState));
            const auto it = listeners.find (e.xany.window);
            if (! aboutPlace || it == listeners.end())
                continue;
            told.insert (e.xany.window);
            if (e.type == MapNotify)
                it->second->heard ({ CPKWindowPlacement::Notice::Kind::mapped, {} });
            else if (e.type == ReparentNotify)
                it->second->heard ({ e.xreparent.parent == DefaultRootWindow (display) ? CPKWindowPlacement::Notice::Kind::unframed
                                                                                       : CPKWindowPlacement::Notice::Kind::framed,
                                     {} });
            // The window manager's own notice of where the frame puts the window, on the screen
            // (the server's own notices count within the frame).
            else if (e.type == ConfigureNotify && e.xconfigure.send_event)
                it->second->heard ({ CPKWindowPlacement::Notice::Kind::configured,
                                     { e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height } });
        }
        if (told.empty())
            return;
        syncToolkit();
        // Handing the toolkit its events may close a window, whose helper then stops listening.
        CPKXEventReader::readQueuedEvents();
        for (const auto window : told)
            if (const auto it = listeners.find (window); it != listeners.end())
                it->second->windowManagerNoticed();
    }

    ::Display* display = nullptr;
    ::Atom frameExtents = None, windowState = None;
    std::map<unsigned long, CPKWindowPlacement*> listeners;
};

unsigned long nativeWindowOf (const juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}
} // namespace

void CPKWindowPlacement::Rule::heard (const Notice& notice)
{
    switch (notice.kind)
    {
        case Notice::Kind::none:
            break;
        case Notice::Kind::mapped:
            mapped = true;
            break;
        case Notice::Kind::unframed:
            framed = placedByWindowManager = false;
            break;
        case Notice::Kind::framed:
            framed = true;
            placedByWindowManager = false;
            break;
        case Notice::Kind::framedAndPlaced:
            framed = placedByWindowManager = true;
            break;
        case Notice::Kind::configured:
            // The first notice after the frame is the window manager's placement; one after the map
            // and that placement that moves the window at its size is someone else's: the user's.
            if (framed && placedByWindowManager && mapped && lastConfigured && wanted
                && notice.bounds.getPosition() != lastConfigured->getPosition() && notice.bounds.getWidth() == lastConfigured->getWidth()
                && notice.bounds.getHeight() == lastConfigured->getHeight())
                movedByAnother = true;
            if (framed)
                placedByWindowManager = true;
            lastConfigured = notice.bounds;
            break;
    }
}

std::optional<juce::Rectangle<int>> CPKWindowPlacement::Rule::noticed (const Standing& now)
{
    // Someone else moved the window after the window manager had placed it: that place stands.
    if (wanted && movedByAnother && now.titled)
    {
        wanted.reset();
        return std::nullopt;
    }
    if (! wanted || now.held || ! now.frameKnown)
        return std::nullopt;
    const bool placeOnly = keeps == Keeps::place;
    if (placeOnly ? now.bounds.getPosition() == wanted->getPosition() : now.bounds == *wanted)
        return std::nullopt;
    const auto back = placeOnly ? now.bounds.withPosition (wanted->getPosition()) : *wanted;
    wanted.reset();
    return back;
}

CPKWindowPlacement::CPKWindowPlacement (juce::Component& w, Keeps keeps, std::function<bool()> isHeld)
    : window (w), rule (keeps), held (std::move (isHeld))
{
    window.addComponentListener (this);
}

CPKWindowPlacement::~CPKWindowPlacement()
{
    window.removeComponentListener (this);
    stopListening();
}

void CPKWindowPlacement::placeAt (juce::Rectangle<int> bounds)
{
    if (rule.isWaiting())
        rule.want (bounds);
    window.setBounds (bounds);
}

void CPKWindowPlacement::shownOrHidden()
{
    // Minimised and restored, a window stays shown: the window manager keeps its place.
    const bool nowShown = window.isVisible() && window.isOnDesktop();
    if (nowShown == shown)
        return;
    shown = nowShown;
    if (shown)
    {
        rule.want (window.getBounds());
        listen();
        // The round trip that made the window known to the helper's connection may have read notices
        // into Xlib's queue, which the look hands on first.
        triggerAsyncUpdate();
    }
    else
    {
        rule.forget();
        stopListening();
    }
}

void CPKWindowPlacement::handleAsyncUpdate()
{
    const bool toMaximise = maximise == Maximise::whenFramedAndDrawn;
    if ((! rule.isWaiting() && ! toMaximise) || ! window.isShowing())
        return;
    // Reading the notices hands the toolkit its events too, and one of them may close the window,
    // and this helper with it.
    const juce::Component::SafePointer<juce::Component> alive (&window);
    // The toolkit makes a new native window when some of its styles change: its notices are heard.
    // Every notice sent so far is heard in order before the toolkit's bounds are looked at.
    if (rule.isWaiting())
    {
        listen();
        WindowManagerNotices::get().hearAll();
        if (alive == nullptr)
            return;
    }
    // The toolkit takes the notices that its own requests read into Xlib's queue first.
    CPKXEventReader::readQueuedEvents();
    if (alive == nullptr || ! window.isShowing())
        return;
    auto* peer = window.getPeer();
    const bool titled = peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0;
    Standing now;
    now.bounds = window.getBounds();
    now.frameKnown = ! titled || isFramedByWindowManager (window);
    now.held = held != nullptr && held();
    now.titled = titled;
    const bool waited = rule.isWaiting();
    const auto back = waited ? rule.noticed (now) : std::nullopt;
    if (waited && ! rule.isWaiting())
        stopListening();
    if (back)
        window.setBounds (*back);
    // Asked on the toolkit's own connection, after the put-back's move: the window manager keeps
    // the place it then stands at as the one a restore goes back to.
    if (toMaximise && now.frameKnown && drawn)
    {
        maximise = Maximise::asked;
        if (auto* display = toolkitDisplay())
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            plektra::platform::x11::askToMaximiseShown (display, nativeWindowOf (window));
        }
    }
}

void CPKWindowPlacement::listen()
{
    const auto native = nativeWindowOf (window);
    if (native == listenedTo)
        return;
    stopListening();
    if (WindowManagerNotices::get().listen (native, *this))
        listenedTo = native;
}

void CPKWindowPlacement::stopListening()
{
    if (listenedTo == 0)
        return;
    WindowManagerNotices::get().stopListening (listenedTo);
    listenedTo = 0;
}
