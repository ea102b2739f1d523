// Compiled without the shared precompiled header: the toolkit's X connection is declared only when
// its X headers are asked for before the toolkit's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/gui/CPKWindowPlacement.h"

#include "common/gui/CPKWindowHelpers.h"
#include "common/widgets/CPKXEventReader.h"

namespace
{
unsigned long nativeWindowOf (const juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}
} // namespace

std::optional<juce::Rectangle<int>> CPKWindowPlacement::Rule::noticed (const Standing& now)
{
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
    if (! rule.isWaiting() || ! window.isShowing())
        return;
    // The toolkit makes a new native window when some of its styles change: its notices are heard.
    listen();
    // The toolkit takes the notices that its own requests read into Xlib's queue first; one of the
    // events handed on with them may close the window, and this helper with it.
    const juce::Component::SafePointer<juce::Component> alive (&window);
    CPKXEventReader::readQueuedEvents();
    if (alive == nullptr || ! rule.isWaiting() || ! window.isShowing())
        return;
    auto* peer = window.getPeer();
    const bool titled = peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0;
    Standing now;
    now.bounds = window.getBounds();
    now.frameKnown = ! titled || isFramedByWindowManager (window);
    now.held = held != nullptr && held();
    if (const auto back = rule.noticed (now))
    {
        stopListening();
        window.setBounds (*back);
    }
}

void CPKWindowPlacement::listen()
{
    const auto native = nativeWindowOf (window);
    if (native == listenedTo)
        return;
    stopListening();
    auto* notices = CPKWindowManagerNotices::get();
    if (notices != nullptr && notices->listen (native, *this, CPKWindowManagerNotices::placeChanged))
        listenedTo = native;
}

void CPKWindowPlacement::stopListening()
{
    if (listenedTo == 0)
        return;
    if (auto* notices = CPKWindowManagerNotices::getWithoutOpening())
        notices->stopListening (listenedTo, *this);
    listenedTo = 0;
}
