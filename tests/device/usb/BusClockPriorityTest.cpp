#include "device/common/RealtimeThread.h"
#include "device/usb/BusPacer.h"
#include "device/usb/SimulatedBus.h"
#include "tests/device/common/RealtimeTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sched.h>

using namespace plektra;

namespace
{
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
            seen.store (test::fifoPriority());
    }
    int clockPriority() const override { return asked; }
};
} // namespace

// Behind a real-time sound server the clock only follows the server's periods and stays under its
// threads; without a priority of the pacer's it keeps its own, near the top.
TEST (BusClockPriority, TheClockTakesThePacersPriorityAndItsOwnWithoutOne)
{
    if (! test::realtimeAllowed())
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
