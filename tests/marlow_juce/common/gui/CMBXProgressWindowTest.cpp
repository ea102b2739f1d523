#include "marlow_juce/common/gui/CMBXProgressWindow.h"

#include "tests/support/IgnoreXErrors.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace
{
// A worker that reports a position and then waits until the test lets it report the next one.
class SteppedWorker : public CMBXProgressWindow
{
public:
    SteppedWorker() : CMBXProgressWindow ("Working", true, true, 10000) {}
    ~SteppedWorker() override
    {
        release (3);
        stopThread (10000);
    }

    void run() override
    {
        setProgress (0.25);
        waitForStep (1);
        setProgress (0.75);
        waitForStep (2);
    }

    void threadComplete (bool) override { completed = true; }
    bool completed = false; // the message thread's

    void release (int step)
    {
        std::lock_guard g (lock);
        released = step;
        changed.notify_all();
    }

private:
    void waitForStep (int step)
    {
        std::unique_lock g (lock);
        changed.wait (g, [&] { return released >= step || threadShouldExit(); });
    }

    std::mutex lock;
    std::condition_variable changed;
    int released = 0;
};

juce::ProgressBar* barOf (juce::Component& window)
{
    for (auto* child : window.getChildren())
        if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
            return bar;
    return nullptr;
}

// The value the bar reads from its window, as assistive technology is told it (read here on the
// message thread, as the bar's own timer reads it).
double shownProgress (juce::ProgressBar& bar)
{
    auto* handler = bar.getAccessibilityHandler();
    auto* value = handler != nullptr ? handler->getValueInterface() : nullptr;
    return value != nullptr ? value->getCurrentValue() : -1.0;
}
} // namespace

// The worker's reports reach the bar while it runs, in order, and the bar's value is only written on
// the message thread: under ThreadSanitizer a worker that wrote it directly fails this test.
TEST (CMBXProgressWindow, WhatTheWorkerReportsReachesTheBarOnTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ignoreXErrorsAsTheProgramDoes();
    const auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); };
    {
        SteppedWorker window;
        auto* bar = barOf (*window.getAlertWindow());
        ASSERT_NE (bar, nullptr);
        window.launchThread();
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return shownProgress (*bar) == 0.25; }, plektra::test::waitSeconds, pump))
            << shownProgress (*bar);
        window.release (1);
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return shownProgress (*bar) == 0.75; }, plektra::test::waitSeconds, pump))
            << shownProgress (*bar);
        window.release (2);
        // The window closes itself when the worker has ended.
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return window.completed; }, plektra::test::waitSeconds, pump));
        EXPECT_FALSE (window.isThreadRunning());
    }
}
