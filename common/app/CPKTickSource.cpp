#include "common/app/CPKTickSource.h"

#include <juce_events/juce_events.h>

namespace
{
class TimerTickSource final : public CPKTickSource, private juce::Timer
{
public:
    ~TimerTickSource() override { stopTimer(); }

    void start (int periodMs, Callback callback) override
    {
        onTick = std::move (callback);
        startTimer (periodMs);
    }

    void stop() override { stopTimer(); }
    bool isRunning() const override { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        if (onTick)
            onTick();
    }

    Callback onTick;
};
} // namespace

std::unique_ptr<CPKTickSource> CPKTickSource::createTimerSource() { return std::make_unique<TimerTickSource>(); }

void CPKManualTickSource::start (int periodMs, Callback callback)
{
    onTick = std::move (callback);
    period = periodMs;
    elapsed = 0;
    running = periodMs > 0;
}

void CPKManualTickSource::stop() { running = false; }

void CPKManualTickSource::advance (int ms)
{
    // `elapsed` counts the time since the last tick, so partial periods add up across calls.
    elapsed += ms;
    while (running && elapsed >= period)
    {
        elapsed -= period;
        if (onTick)
            onTick();
    }
}
