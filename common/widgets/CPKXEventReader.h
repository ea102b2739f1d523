#pragma once

#include <juce_events/juce_events.h>

// Hands the toolkit the X events that Xlib holds in its own queue. JUCE 7 reads X's events when
// poll says that the connection's socket has bytes, and then reads on until Xlib's queue is empty.
// Any request that waits for its reply also reads whatever events came before the reply into that
// queue, and the toolkit makes many such requests outside its reader: for a window's bounds or frame,
// or XSync as a hint window goes, from timers and posted calls. The events read then wait, the socket
// empty, until the server sends something more: a click or a window manager's move can stand
// unanswered for as long as nothing else happens on the screen. A member of each program's
// application object, and of Plektra's main window, so that it looks while they have windows.
// [message]
class CPKXEventReader : private juce::Timer
{
public:
    CPKXEventReader();
    ~CPKXEventReader() override;

    // Whether Xlib's queue held events, and the toolkit's reader was run for them (false without a
    // display).
    static bool readQueuedEvents();
    // Runs the toolkit's reader for whatever the server has sent so far, in Xlib's queue or still in
    // the socket; false without a display.
    static bool readPendingEvents();

private:
    void timerCallback() override { readQueuedEvents(); }
};
