#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "common/gui/CPKWindowManagerNotices.h"

#include <set>

// Every modal box (an alert, a question, a chooser, a modal window or a pane over the main pane)
// takes the keyboard focus once its window is on the screen. The toolkit asks X for the focus as it
// shows the box, while the window still waits for the window manager to map it; X gives none to a
// window that is not viewable, and the toolkit never asks again. What then gives the box its focus
// is the window manager alone, which need not: one gives new windows none, a busy one comes late,
// and X turns away a request stamped older than a focus given since. The keys then went to whatever
// window had the focus, another program's as well.
//
// Driven by the boxes' own notices, never by a clock, and at work only while a modal box is up: the
// program's notices connection (CPKWindowManagerNotices) tells of the toolkit's top-level windows as
// they come, are mapped, become viewable (a window manager's frame as well), take or lose the focus
// and go. When the topmost modal box's window has been mapped or has become viewable without the
// focus, or another of the program's windows took the focus before the box had it, the watch asks
// for the focus, stamped with the server's time, of the window manager and of X
// (platform::x11::askForFocus); once the window has the focus, the box takes the toolkit's keyboard
// focus unless it holds it. Once a showing of a box has had the focus it is left alone, so that a
// user who turns to another window keeps that window; a window manager that keeps giving the focus
// elsewhere is asked a few times at most for one showing. Menus, which take no keys of their own
// (the window they open from keeps the focus), are left alone. [message]
class CPKModalFocus : private CPKWindowManagerNotices::Listener, private juce::DeletedAtShutdown
{
public:
    // Starts the watch of this process; later calls do nothing, as does a start without a display.
    static void watch();
    static bool isWatching() noexcept { return instance != nullptr; }

    ~CPKModalFocus() override;

    // How many requests one showing of a box makes at most.
    static constexpr int maxRequests = 4;

private:
    CPKModalFocus() = default;
    bool open();
    void windowManagerNoticed (unsigned long window, unsigned notices) override;
    // Follows one of the toolkit's windows.
    void follow (unsigned long window);
    // One look at the box on top; `mayAsk`: a notice that calls for a request came.
    void look (bool mayAsk);

    CPKWindowManagerNotices* notices = nullptr;
    // The toolkit's windows followed.
    std::set<unsigned long> followed;

    juce::Component::SafePointer<juce::Component> box;
    unsigned long window = 0;
    bool settled = false;
    int requests = 0;

    static inline CPKModalFocus* instance = nullptr;
};
