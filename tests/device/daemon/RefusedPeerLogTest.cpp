#include "device/daemon/RefusedPeerLog.h"

#include <gtest/gtest.h>

using plektra::daemon::RefusedPeerLog;
using namespace std::chrono_literals;

// 51 tries of another user within a second: five lines; then one line a minute at most, which
// counts every try not said, and none while the minute lasts.
TEST (RefusedPeerLog, TheFirstFewAreSaidThenOneLineAMinuteWithTheCount)
{
    RefusedPeerLog log;
    const auto start = RefusedPeerLog::Clock::time_point {} + 1000s;
    std::vector<std::string> lines;
    for (int i = 0; i < 51; ++i)
        if (auto line = log.refused (65534, 100 + i, 0, start + i * 10ms); ! line.empty())
            lines.push_back (line);
    ASSERT_EQ (lines.size(), 5u);
    EXPECT_EQ (lines[0], "plekdrvd: refused a program of user 65534 (process 100): this daemon serves user 0 only\n");
    EXPECT_EQ (lines[4], "plekdrvd: refused a program of user 65534 (process 104): this daemon serves user 0 only\n");

    // Still within the minute of the last line: counted only.
    EXPECT_EQ (log.refused (65534, 200, 0, start + 59s), "");
    const auto summary = log.refused (65534, 201, 0, start + 61s);
    EXPECT_EQ (summary, "plekdrvd: refused 48 more programs of other users since the last such line (53 in all), the latest of user "
                        "65534 (process 201): this daemon serves user 0 only\n");
    EXPECT_EQ (log.refused (65534, 202, 0, start + 62s), "");
    EXPECT_EQ (log.refused (65534, 203, 0, start + 121s),
               "plekdrvd: refused 2 more programs of other users since the last such line (55 in all), the latest of user 65534 "
               "(process 203): this daemon serves user 0 only\n");
    EXPECT_EQ (log.refused (1000, 204, 0, start + 300s),
               "plekdrvd: refused 1 more program of other users since the last such line (56 in all), the latest of user 1000 "
               "(process 204): this daemon serves user 0 only\n");
}
