#pragma once

#include <functional>
#include <memory>

// Where periodic work gets its ticks. The program uses a message-thread timer; tests drive a manual
// clock so that periodic behaviour is checked without waiting for real time to pass.
class CPKTickSource
{
public:
    using Callback = std::function<void()>;

    virtual ~CPKTickSource() = default;

    // [message] Calls `callback` every periodMs until stop() or destruction.
    virtual void start (int periodMs, Callback callback) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // A source over juce::Timer: ticks arrive on the message thread.
    static std::unique_ptr<CPKTickSource> createTimerSource();
};

// A clock that only moves when told to: advance() fires every tick that falls into the interval, on
// the calling thread. For tests and for tools that drive periodic work themselves.
class CPKManualTickSource : public CPKTickSource
{
public:
    void start (int periodMs, Callback callback) override;
    void stop() override;
    bool isRunning() const override { return running; }

    // Moves the clock on by ms, firing the ticks that are due (one per elapsed period).
    void advance (int ms);
    int getPeriod() const noexcept { return period; }

private:
    Callback onTick;
    int period = 0;
    long long elapsed = 0;
    bool running = false;
};
