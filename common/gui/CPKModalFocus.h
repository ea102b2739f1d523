#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every modal box (an alert, a question, a chooser, a modal window or a pane over the main pane)
// takes the keyboard focus once its window is on the screen. The toolkit asks X for the focus as it
// shows the box, while the window still waits for the window manager to map it; X gives none to a
// window that is not viewable, and the toolkit never asks again. What then gives the box its focus
// is the window manager alone, which need not: one gives new windows none, a busy one comes late,
// and X turns away a request stamped older than a focus given since. The keys then went to whatever
// window had the focus, another program's as well.
//
// The watch looks at the topmost modal box every tick. Once the box's window is viewable and the
// focus is elsewhere, it asks for the focus, stamped with the server's time, of the window manager
// and of X (platform::x11::askForFocus); once the window has the focus, the box takes the toolkit's
// keyboard focus unless it holds it. It asks a few times at most for one showing of a box, so that a
// user who turns to another window while the box shows keeps that window. Menus, which take no
// keys of their own (the window they open from keeps the focus), are left alone. [message]
class CPKModalFocus : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    // Starts the watch of this process; later calls do nothing.
    static void watch();

    ~CPKModalFocus() override;

    // How many requests one showing of a box makes at most, and how long each waits for the focus
    // before the next, in ticks.
    static constexpr int maxRequests = 4;
    static constexpr int ticksPerRequest = 15;
    static constexpr int tickMs = 20;

private:
    CPKModalFocus();
    void timerCallback() override;
    // One look at the box on top; whether there is one.
    bool look();

    juce::Component::SafePointer<juce::Component> box;
    void* window = nullptr;
    bool settled = false;
    int requests = 0;
    int ticksSinceRequest = 0;

    static inline CPKModalFocus* instance = nullptr;
};
