#include "device/common/RealtimeThread.h"
#include "device/usb/BusPacer.h"
#include "device/usb/SimulatedBus.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>

using namespace plektra;

namespace
{
// The calling thread's FIFO priority, 0 when it is not a FIFO thread.
int fifoPriority()
{
    int policy = 0;
    sched_param p {};
    return pthread_getschedparam (pthread_self(), &policy, &p) == 0 && policy == SCHED_FIFO ? p.sched_priority : 0;
}

bool realtimeAllowed()
{
    bool granted = false;
    std::thread probe ([&] { granted = device::setCurrentRealtimePriority (1); });
    probe.join();
    return granted;
}

// A pacer with no periods: the clock, finding nothing queued, tells it that it sleeps, and so
// shows on which priority it runs.
struct PriorityPacer : usb::BusPacer
{
    int asked = 0;
    std::atomic<int> seen { -1 };
    explicit PriorityPacer (int priority) : asked (priority) {}
    int waitFrames (std::int64_t) override { return -1; }
    void setIdle (bool idle) override
    {
        if (idle)
            seen.store (fifoPriority());
    }
    int clockPriority() const override { return asked; }
};
} // namespace

// Behind a real-time sound server the clock only follows the server's periods and stays under its
// threads; without a priority of the pacer's it keeps its own, near the top.
TEST (BusClockPriority, TheClockTakesThePacersPriorityAndItsOwnWithoutOne)
{
    if (! realtimeAllowed())
        GTEST_SKIP() << "this user may not run FIFO threads";
    const int own = sched_get_priority_max (SCHED_FIFO) - device::busClockBelowMaximum;
    const struct
    {
        int asked, expected;
    } cases[] = { { 0, own }, { 4, 4 }, { 1, 1 } };
    for (const auto& c : cases)
    {
        auto pacer = std::make_shared<PriorityPacer> (c.asked);
        usb::SimulatedBus bus;
        bus.setPacer (pacer);
        bus.startRealtime();
        EXPECT_TRUE (test::waitUntil ([&] { return pacer->seen.load() >= 0; })) << c.asked;
        bus.stopRealtime();
        EXPECT_EQ (pacer->seen.load(), c.expected) << "asked for " << c.asked;
    }
}

// A stream thread told the clock's priority goes under it, and never up.
TEST (BusClockPriority, LoweringToAPriorityNeverRaises)
{
    if (! realtimeAllowed())
        GTEST_SKIP() << "this user may not run FIFO threads";
    const struct
    {
        int from, to, expected;
    } cases[] = { { 93, 3, 3 }, { 2, 3, 2 }, { 0, 3, 0 } };
    for (const auto& c : cases)
    {
        int after = -1;
        std::thread t ([&] {
            if (c.from > 0)
                device::setCurrentRealtimePriority (c.from);
            device::lowerCurrentToPriority (c.to);
            after = fifoPriority();
        });
        t.join();
        EXPECT_EQ (after, c.expected) << c.from << " to " << c.to;
    }
}
