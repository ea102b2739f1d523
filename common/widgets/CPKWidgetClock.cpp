/*
 * Delivers the GUI tick to the registered listeners, either from an outside caller through tick()
 * or from the clock's own timer through ownTick(); both record the interval and end in deliver().
 * The first outside tick switches the clock over for good, since nothing resets drivenExternally.
 * The list has no lock, so calls must stay on the message thread.
 */
#include "common/widgets/CPKWidgetClock.h"

#include <algorithm>

struct CPKWidgetClock::OwnTimer : juce::Timer, juce::DeletedAtShutdown
{
    explicit OwnTimer (CPKWidgetClock& c) : clock (c) {}
    ~OwnTimer() override
    {
        stopTimer();
        // JUCE may delete this object at shutdown, so it clears the clock's pointer itself; a
        // later addListener can then create a fresh timer.
        clock.ownTimer = nullptr;
    }
    void timerCallback() override { clock.ownTick(); }

    CPKWidgetClock& clock;
};

CPKWidgetClock& CPKWidgetClock::get()
{
    static CPKWidgetClock clock;
    return clock;
}

void CPKWidgetClock::addListener (CPKWidgetTickListener* listener)
{
    if (listener == nullptr || isRegistered (listener))
        return;
    listeners.push_back (listener);
    // Without a message manager the timer is not started, but the listener stays registered and is
    // served once ticks begin.
    if (! drivenExternally && ! ownTimerRunning() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        lastOwnTick = juce::Time::getMillisecondCounter();
        if (ownTimer == nullptr)
            ownTimer = new OwnTimer (*this);
        ownTimer->startTimer (tickPeriodMs);
    }
}

void CPKWidgetClock::removeListener (CPKWidgetTickListener* listener)
{
    // The first matching entry goes; a listener may remove itself during its own tick.
    if (auto it = std::find (listeners.begin(), listeners.end(), listener); it != listeners.end())
        *it = nullptr;
}

bool CPKWidgetClock::isRegistered (CPKWidgetTickListener* listener) const
{
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

void CPKWidgetClock::tick (int millisecondsSinceLastTick)
{
    if (! drivenExternally)
    {
        drivenExternally = true;
        if (ownTimer != nullptr)
            ownTimer->stopTimer();
    }
    lastInterval = juce::jmax (0, millisecondsSinceLastTick);
    deliver();
}

bool CPKWidgetClock::ownTimerRunning() const { return ownTimer != nullptr && ownTimer->isTimerRunning(); }

void CPKWidgetClock::ownTick()
{
    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction survives the wrap of the millisecond counter: from 0xFFFFFFFB to 5
    // gives 10.
    lastInterval = (int) (now - lastOwnTick);
    lastOwnTick = now;
    deliver();
}

void CPKWidgetClock::deliver()
{
    // Index loop: listeners may register others or remove themselves while being ticked.
    for (size_t i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners[i])
            l->widgetTick();
    // Removed entries are null until here; erasing them inside the loop would shift later
    // listeners down and skip one.
    listeners.erase (std::remove (listeners.begin(), listeners.end(), nullptr), listeners.end());
}

bool CPKWidgetClock::isMainWindowActive() const
{
    if (mainWindowActive)
        return mainWindowActive();
    return juce::Process::isForegroundProcess() && juce::TopLevelWindow::getActiveTopLevelWindow() != nullptr;
}

bool CPKWidgetClock::areHintsShown() const { return hintsShown ? hintsShown() : true; }
