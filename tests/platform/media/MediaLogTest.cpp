#include "platform/media/MediaLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A file that makes FFmpeg report a fault per packet must not flood the log: a bounded number of
// lines a second pass, and what was held back is counted once lines pass again.
TEST (MediaLog, PassesABoundedRateAndCountsWhatItHeldBack)
{
    std::vector<std::string> lines;
    plektra::media::setMediaLogSink ([&] (const std::string& line) { lines.push_back (line); });
    // What other tests had FFmpeg report before this one is passed (or counted) in a second of its own.
    plektra::media::passMediaLogLine ("before", 999.0);
    lines.clear();
    for (int i = 0; i < 100000; ++i)
        plektra::media::passMediaLogLine ("Error buffering data", 1000.0 + i * 1e-5); // one second
    EXPECT_EQ (lines.size(), size_t (plektra::media::mediaLogLinesPerSecond));
    plektra::media::passMediaLogLine ("next", 1001.5);
    ASSERT_EQ (lines.size(), size_t (plektra::media::mediaLogLinesPerSecond) + 2);
    EXPECT_NE (lines[lines.size() - 2].find (std::to_string (100000 - plektra::media::mediaLogLinesPerSecond)), std::string::npos);
    EXPECT_EQ (lines.back(), "next");
    plektra::media::setMediaLogSink ({});
}
