/*
 * Joins the fragments FFmpeg reports into whole lines and hands each through a limiter to the
 * sink, or to the standard error without one. One lock guards sink, limiter and partial line, so
 * messages from several threads share a single buffer and a single allowance.
 */
#include "platform/media/MediaLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace plektra::media
{
namespace
{
struct Route
{
    std::mutex lock;
    MediaLogSink sink;
    MediaLogLimiter limiter;
    std::string pending; // a message FFmpeg hands over in parts, until its line break
    int printPrefix = 1;
};

Route& route()
{
    static Route r;
    return r;
}

// Needs the route's lock held, and the sink runs under it: a sink that sets a new sink or makes
// FFmpeg log would wait on itself.
void passLocked (Route& r, const std::string& line)
{
    for (const auto& passed : r.limiter.pass (line))
        if (r.sink)
            r.sink (passed);
        else
            std::fprintf (stderr, "%s\n", passed.c_str());
}

void ffmpegCallback (void* avcl, int level, const char* format, va_list args)
{
    // FFmpeg calls a custom callback for every level, so the filter has to be here.
    if (level > av_log_get_level())
        return;
    auto& r = route();
    std::lock_guard<std::mutex> guard (r.lock);
    char text[1024];
    av_log_format_line2 (avcl, level, format, args, text, sizeof (text), &r.printPrefix);
    r.pending += text;
    for (auto end = r.pending.find ('\n'); end != std::string::npos; end = r.pending.find ('\n'))
    {
        std::string line = r.pending.substr (0, end);
        r.pending.erase (0, end + 1);
        if (! line.empty())
            passLocked (r, line);
    }
    // Bounds the buffer when no line break comes.
    if (r.pending.size() > 4096)
    {
        passLocked (r, r.pending);
        r.pending.clear();
    }
}
} // namespace

void setMediaLogSink (MediaLogSink sink)
{
    auto& r = route();
    std::lock_guard<std::mutex> guard (r.lock);
    r.sink = std::move (sink);
}

void routeFfmpegMessages() { av_log_set_callback (ffmpegCallback); }

std::vector<std::string> MediaLogLimiter::pass (const std::string& line, Clock::time_point now)
{
    if (! started || now - secondStart >= std::chrono::seconds (1))
    {
        started = true;
        secondStart = now;
        passedThisSecond = 0;
    }
    if (passedThisSecond >= linesPerSecond)
    {
        ++heldBack;
        return {};
    }
    std::vector<std::string> lines;
    // Only the first line of a new second gets here with a count: after 5 held back, the count and
    // the line use 2 of 20, leaving 18.
    if (heldBack > 0)
    {
        lines.push_back ("media decoder: " + std::to_string (heldBack) + " more messages were not logged");
        heldBack = 0;
        ++passedThisSecond;
    }
    lines.push_back (line);
    ++passedThisSecond;
    return lines;
}
} // namespace plektra::media
