#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where FFmpeg's messages go. A damaged file can make FFmpeg report the same fault for every packet
// it tries (millions of lines over a large file): lines pass at a bounded rate, and what was held back
// is counted in a line of its own once a line passes again.
namespace plektra::media
{
// Takes one message line (without its line break). The program points this at its log; until then,
// and with an empty sink, lines go to the standard error. Called on whatever thread FFmpeg reports from,
// one line at a time.
using MediaLogSink = std::function<void (const std::string& line)>;
void setMediaLogSink (MediaLogSink sink);

// Installs the rate-limited route as FFmpeg's log callback (done by the decoder before its first open).
void routeFfmpegMessages();

// The route's limit: at most `linesPerSecond` lines a second pass, the count of what was held back
// among them.
class MediaLogLimiter
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int linesPerSecond = 20;

    // The lines to pass for this one: none while this second's lines are used up; else the line,
    // after a line that counts the ones held back since the last that passed. One caller at a time
    // (the route holds its lock).
    std::vector<std::string> pass (const std::string& line, Clock::time_point now = Clock::now());

private:
    bool started = false;
    Clock::time_point secondStart {};
    int passedThisSecond = 0;
    std::uint64_t heldBack = 0;
};
} // namespace plektra::media
