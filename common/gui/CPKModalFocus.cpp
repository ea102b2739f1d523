// Compiled without the shared precompiled header: the toolkit's X connection is declared only when
// its X headers are asked for before the toolkit's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/gui/CPKModalFocus.h"

#include "common/widgets/CPKXEventReader.h"
#include "platform/X11Windows.h"

void CPKModalFocus::watch()
{
    if (instance == nullptr)
        instance = new CPKModalFocus();
}

CPKModalFocus::CPKModalFocus() { startTimer (tickMs); }

CPKModalFocus::~CPKModalFocus()
{
    stopTimer();
    if (instance == this)
        instance = nullptr;
}

void CPKModalFocus::timerCallback()
{
    // The answers to the requests made bring along whatever events came before them, and a box shown
    // before the main window (whose reader hands such events on) has no other reader.
    if (look())
        CPKXEventReader::readQueuedEvents();
}

bool CPKModalFocus::look()
{
    auto* top = juce::Component::getCurrentlyModalComponent();
    auto* shown = top != nullptr ? top->getTopLevelComponent() : nullptr;
    auto* peer = shown != nullptr && shown->isShowing() ? shown->getPeer() : nullptr;
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresKeyPresses) != 0)
    {
        // Shown again later, the box is asked for as a new one.
        box = nullptr;
        window = nullptr;
        return false;
    }
    if (top != box.getComponent() || peer->getNativeHandle() != window)
    {
        box = top;
        window = peer->getNativeHandle();
        settled = false;
        requests = 0;
        ticksSinceRequest = 0;
    }
    if (settled)
        return true;
    const auto handle = (unsigned long) (juce::pointer_sized_uint) window;
    if (! plektra::platform::x11::isViewable (display, handle))
        return true;
    if (peer->isFocused())
    {
        settled = true;
        if (! top->hasKeyboardFocus (true))
            top->grabKeyboardFocus();
        return true;
    }
    if (requests > 0 && ++ticksSinceRequest < ticksPerRequest)
        return true;
    if (requests == maxRequests)
    {
        // The focus stays where the window manager or the user put it.
        settled = true;
        return true;
    }
    ++requests;
    ticksSinceRequest = 0;
    plektra::platform::x11::askForFocus (display, handle);
    return true;
}
