#pragma once

#include <functional>
#include <string>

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

// At most this many lines a second reach the sink.
constexpr int mediaLogLinesPerSecond = 20;

// Installs the rate-limited route as FFmpeg's log callback (done by the decoder before its first open).
void routeFfmpegMessages();

// The route's own entry, for tests: one message line as FFmpeg would hand it, at a given time.
void passMediaLogLine (const std::string& line, double nowSeconds);
} // namespace plektra::media
