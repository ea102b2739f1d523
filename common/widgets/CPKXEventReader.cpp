// Compiled without the shared precompiled header: the toolkit's X connection is declared only when
// its X headers are asked for before the toolkit's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
// The toolkit's way to run the reader of one of its descriptors, as a plug-in host does.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "common/widgets/CPKXEventReader.h"

// The toolkit's own tick is 20 ms too: an event left in the queue waits no longer than a frame.
CPKXEventReader::CPKXEventReader() { startTimer (20); }

CPKXEventReader::~CPKXEventReader() { stopTimer(); }

bool CPKXEventReader::readQueuedEvents()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    auto* x = juce::X11Symbols::getInstance();
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Only what Xlib holds already: nothing is read from the socket here.
        queued = x->xEventsQueued (display, QueuedAlready);
    }
    if (queued <= 0)
        return false;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x->xConnectionNumber (display));
    return true;
}

bool CPKXEventReader::readPendingEvents()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    // The reader takes what Xlib holds and reads on from the socket without waiting.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
    return true;
}
