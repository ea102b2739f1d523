#include "common/widgets/CPKWidgetClock.h"

#include <algorithm>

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
    if (! drivenExternally && ! isTimerRunning() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        lastOwnTick = juce::Time::getMillisecondCounter();
        startTimer (tickPeriodMs);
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
        stopTimer();
    }
    lastInterval = juce::jmax (0, millisecondsSinceLastTick);
    deliver();
}

void CPKWidgetClock::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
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
    listeners.erase (std::remove (listeners.begin(), listeners.end(), nullptr), listeners.end());
}

bool CPKWidgetClock::isMainWindowActive() const
{
    if (mainWindowActive)
        return mainWindowActive();
    return juce::Process::isForegroundProcess() && juce::TopLevelWindow::getActiveTopLevelWindow() != nullptr;
}

bool CPKWidgetClock::areHintsShown() const { return hintsShown ? hintsShown() : true; }
