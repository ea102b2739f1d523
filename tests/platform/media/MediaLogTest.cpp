#include "platform/media/MediaLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using plektra::media::MediaLogLimiter;
using namespace std::chrono_literals;

// A file that makes FFmpeg report a fault per packet must not flood the log: a bounded number of
// lines a second pass, and what was held back is counted once lines pass again, in the second of
// the line that then passes; a second of its own starts with the first line after a full second.
TEST (MediaLogLimiter, PassesABoundedRateAndCountsWhatItHeldBack)
{
    MediaLogLimiter limiter;
    const auto start = MediaLogLimiter::Clock::time_point {} + 1000s;
    std::vector<std::string> lines;
    const auto pass = [&] (const std::string& line, MediaLogLimiter::Clock::time_point at) {
        const auto passed = limiter.pass (line, at);
        lines.insert (lines.end(), passed.begin(), passed.end());
        return passed;
    };
    for (int i = 0; i < 100000; ++i)
        pass ("Error buffering data", start + i * 9us); // 0.9 s
    ASSERT_EQ (lines.size(), size_t (MediaLogLimiter::linesPerSecond));
    EXPECT_EQ (lines.back(), "Error buffering data");

    // Still the same second, by the time of its first line: held back too.
    EXPECT_TRUE (pass ("late", start + 999ms).empty());
    const auto resumed = pass ("next", start + 1s);
    ASSERT_EQ (resumed.size(), 2u);
    EXPECT_EQ (resumed[0], "media decoder: " + std::to_string (100001 - MediaLogLimiter::linesPerSecond) + " more messages were not logged");
    EXPECT_EQ (resumed[1], "next");

    // The count took a line of the new second: one fewer of the others passes in it.
    lines.clear();
    for (int i = 0; i < 100; ++i)
        pass ("again", start + 1s + i * 1ms);
    EXPECT_EQ (lines.size(), size_t (MediaLogLimiter::linesPerSecond - 2));
    // The next second's first line comes after the count of what this one held back; a quiet route
    // passes each line alone.
    EXPECT_EQ (pass ("after", start + 2500ms),
               (std::vector<std::string> { "media decoder: " + std::to_string (100 - (MediaLogLimiter::linesPerSecond - 2))
                                               + " more messages were not logged",
                                           "after" }));
    EXPECT_EQ (pass ("alone", start + 5s), std::vector<std::string> { "alone" });
}
