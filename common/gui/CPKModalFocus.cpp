// Compiled without the shared precompiled header: the toolkit's X connection is declared only when
// its X headers are asked for before the toolkit's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/gui/CPKModalFocus.h"

#include "common/widgets/CPKXEventReader.h"
#include "platform/X11Windows.h"

namespace
{
using Notices = CPKWindowManagerNotices;

constexpr unsigned followedNotices = Notices::mapped | Notices::unmapped | Notices::visibilityChanged | Notices::focusIn
                                   | Notices::focusOut | Notices::gone;

::Display* toolkitDisplay()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr ? windowing->getDisplay() : nullptr;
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
    // The notices go after the watch as the toolkit shuts down, and may have gone already.
    if (notices != nullptr && notices == Notices::getWithoutOpening())
    {
        notices->listenToNewWindows (nullptr);
        for (const auto w : followed)
            notices->stopListening (w, *this);
    }
    if (instance == this)
        instance = nullptr;
}

bool CPKModalFocus::open()
{
    // The toolkit's X connection first, as its first window would make it: Xlib is then loaded, and
    // set up for threads before any other call.
    if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return false;
    notices = Notices::get();
    if (notices == nullptr)
        return false;
    notices->listenToNewWindows (this);
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        follow ((unsigned long) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle());
    return true;
}

void CPKModalFocus::follow (unsigned long w)
{
    if (w != 0 && followed.insert (w).second)
        notices->listen (w, *this, followedNotices);
}

void CPKModalFocus::windowManagerNoticed (unsigned long w, unsigned told)
{
    if ((told & Notices::created) != 0)
    {
        if (! isToolkitWindow (w))
            return;
        follow (w);
    }
    if ((told & Notices::gone) != 0)
        followed.erase (w);
    // The box's own window came on the screen; or another of the program's windows took the focus
    // before the box had it (a window manager that gives a window shown meanwhile the focus).
    const bool boxShown = w == window && (told & (Notices::created | Notices::mapped | Notices::visibilityChanged)) != 0;
    const bool focusTaken = w != window && (told & Notices::focusIn) != 0;
    look (boxShown || focusTaken);
    // The look's requests read whatever events came before their answers into Xlib's queue, and a
    // box shown before the main window (whose reader hands such events on) has no other reader.
    CPKXEventReader::readQueuedEvents();
}

void CPKModalFocus::look (bool mayAsk)
{
    auto* top = juce::Component::getCurrentlyModalComponent();
    auto* shown = top != nullptr ? top->getTopLevelComponent() : nullptr;
    auto* peer = shown != nullptr && shown->isShowing() ? shown->getPeer() : nullptr;
    auto* display = toolkitDisplay();
    if (peer == nullptr || display == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresKeyPresses) != 0)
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
        // A window made again for new styles comes without a notice of its creation.
        follow (handle);
    }
    if (settled)
        return;
    // Not viewable yet: its visibility notice comes once it is.
    if (! plektra::platform::x11::isViewable (display, handle))
        return;
    if (peer->isFocused())
    {
        settled = true;
        if (! top->hasKeyboardFocus (true))
            top->grabKeyboardFocus();
        return;
    }
    if (! mayAsk || requests == maxRequests)
        return;
    ++requests;
    plektra::platform::x11::askForFocus (display, handle);
}
