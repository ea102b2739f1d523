// Compiled without the shared precompiled header: the toolkit's X connection is declared only when
// its X headers are asked for before the toolkit's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/gui/CPKWindowPlacement.h"

#include "common/gui/CPKWindowHelpers.h"
#include "common/widgets/CPKXEventReader.h"
#include "platform/X11Windows.h"

namespace
{
// The toolkit's own X connection, or null without a display.
::Display* toolkitDisplay()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr ? windowing->getDisplay() : nullptr;
}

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
    // Someone else moved the window after the window manager had placed it: that place stands,
    // for a window whose size is kept too (the main window, whose place the user leaves for the next
    // start). A window whose place alone is kept (a box, a floating window) is put where the program
    // puts it each time it opens: a busy window manager's late placement at the same size, into a
    // corner or by the frame's size, comes after the map as a user's move would, and was kept.
    if (wanted && movedByAnother && now.titled && keeps == Keeps::placeAndSize)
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
        if (auto* notices = CPKWindowManagerNotices::getWithoutOpening())
            notices->hearAll();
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
    auto* notices = CPKWindowManagerNotices::get();
    if (notices == nullptr || ! notices->listen (native, *this, CPKWindowManagerNotices::placeChanged))
        return;
    listenedTo = native;
    // What came before the selection is told as it stands after it: mapped, and framed (a window
    // manager places a window as it frames it).
    const auto standing = notices->standingOf (native);
    rule.heard ({ standing.mapped ? Notice::Kind::mapped : Notice::Kind::none, {} });
    if (standing.framed)
        rule.heard ({ Notice::Kind::framedAndPlaced, {} });
}

void CPKWindowPlacement::windowManagerSent (unsigned long, const CPKWindowManagerNotices::Sent& sent)
{
    using Kind = CPKWindowManagerNotices::Sent::Kind;
    switch (sent.kind)
    {
        case Kind::mapped:
            rule.heard ({ Notice::Kind::mapped, {} });
            break;
        case Kind::framed:
            rule.heard ({ Notice::Kind::framed, {} });
            break;
        case Kind::unframed:
            rule.heard ({ Notice::Kind::unframed, {} });
            break;
        case Kind::configured:
            rule.heard ({ Notice::Kind::configured, { sent.x, sent.y, sent.width, sent.height } });
            break;
    }
}

void CPKWindowPlacement::stopListening()
{
    if (listenedTo == 0)
        return;
    if (auto* notices = CPKWindowManagerNotices::getWithoutOpening())
        notices->stopListening (listenedTo, *this);
    listenedTo = 0;
}
