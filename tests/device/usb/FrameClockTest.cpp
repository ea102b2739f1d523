#include "device/usb/FrameClock.h"

#include <gtest/gtest.h>

using plektra::usb::FrameClock;

namespace
{
constexpr std::int64_t ms = 1'000'000;
}

TEST (FrameClock, EveryFrameThatCameDueRunsAfterALateWakeUp)
{
    FrameClock clock (ms, 1000);
    clock.restart (0);
    EXPECT_EQ (clock.due (ms / 2), 0);           // woken early: nothing yet
    EXPECT_EQ (clock.due (ms), 1);               // on time
    EXPECT_EQ (clock.nextDeadline(), 2 * ms);
    EXPECT_EQ (clock.due (2 * ms + ms / 10), 1); // a little late: still one frame
    // Overslept by 7.5 ms: the frames of 3..10 ms are all due, and the deadlines stay on the
    // millisecond grid rather than drifting by the lateness.
    EXPECT_EQ (clock.due (10 * ms + ms / 2), 8);
    EXPECT_EQ (clock.nextDeadline(), 11 * ms);
    EXPECT_EQ (clock.lateWakeUps(), 1u);
    EXPECT_EQ (clock.largestBacklog(), 8);
    EXPECT_EQ (clock.skippedFrames(), 0u);
    // Over a long run the count of frames equals the time passed, however the wake-ups fell.
    std::int64_t frames = 10, last = 0;
    for (std::int64_t t = 11 * ms, i = 0; t <= 1000 * ms; t += (i++ % 3 == 0 ? 3 * ms + 17 : ms + 5))
    {
        frames += clock.due (t);
        last = t;
    }
    EXPECT_EQ (frames, last / ms);
}

TEST (FrameClock, ABacklogLongerThanTheLimitIsSkippedAndCounted)
{
    FrameClock clock (ms, 100);
    clock.restart (0);
    EXPECT_EQ (clock.due (5000 * ms), 100);
    EXPECT_EQ (clock.skippedFrames(), 4900u);
    EXPECT_EQ (clock.nextDeadline(), 5001 * ms);   // starts again from now
    EXPECT_EQ (clock.due (5001 * ms), 1);
}

TEST (FrameClock, LongerTicksCountInTheirOwnPeriod)
{
    FrameClock clock (3 * ms, 300);
    clock.restart (0);
    EXPECT_EQ (clock.due (2 * ms), 0);
    EXPECT_EQ (clock.due (3 * ms), 1);
    EXPECT_EQ (clock.due (12 * ms), 3);
}
