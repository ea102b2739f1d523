#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One widget's share of the GUI tick.
class CPKWidgetTickListener
{
public:
    virtual ~CPKWidgetTickListener() = default;
    // [message] Every GUI tick while registered.
    virtual void widgetTick() = 0;
};

// The widgets' view of the program's 20 ms GUI tick and of the window state they follow. The GUI
// manager drives it (tick() from its timer); until something does, the clock runs a 20 ms timer
// of its own, so blinking buttons, hints and auto-scrolling tables keep working on their own.
class CPKWidgetClock
{
public:
    static constexpr int tickPeriodMs = 20;

    static CPKWidgetClock& get();

    // [message] Listeners are ticked in registration order; adding one twice has no effect.
    void addListener (CPKWidgetTickListener* listener);
    void removeListener (CPKWidgetTickListener* listener);
    bool isRegistered (CPKWidgetTickListener* listener) const;

    // [message] One tick from the GUI manager: the clock stops its own timer from then on.
    void tick (int millisecondsSinceLastTick);
    int getLastTickInterval() const noexcept { return lastInterval; }

    // Whether the program's main window is the active window (hints show only then; buttons that
    // track it drop their mouse-over look when it turns inactive). Unset: any window of this
    // program has the keyboard focus.
    std::function<bool()> mainWindowActive;
    // The "ShowHints" view setting. Unset: hints are shown.
    std::function<bool()> hintsShown;

    bool isMainWindowActive() const;
    bool areHintsShown() const;

    // The GUI manager's colour (it hands this one out as its own) of the lists' drag-hover frames
    // and of the keyboard-focus marks: one colour, kept here below the manager so that the widgets
    // draw with it whether a manager runs or not.
    juce::Colour dragHoverColour { 0x1FC59B0Au };
    juce::Colour focusColour = dragHoverColour;

private:
    // The clock lives as long as the process, JUCE's timer thread only from its start to its
    // shutdown. The clock's own timer is therefore one of JUCE's objects deleted at shutdown: it
    // goes with the timer thread whose queue holds it, and a later start finds no stale entry.
    struct OwnTimer;

    CPKWidgetClock() = default;
    void ownTick();
    void deliver();
    bool ownTimerRunning() const;

    std::vector<CPKWidgetTickListener*> listeners;
    int lastInterval = tickPeriodMs;
    bool drivenExternally = false;
    juce::uint32 lastOwnTick = 0;
    OwnTimer* ownTimer = nullptr; // JUCE's shutdown deletes it
};
