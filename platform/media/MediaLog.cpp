#include "platform/media/MediaLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <chrono>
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
    double secondStart = -1.0;
    int linesThisSecond = 0;
    long long dropped = 0;
    std::string pending; // a message FFmpeg hands over in parts, until its line break
    int printPrefix = 1;
};

Route& route()
{
    static Route r;
    return r;
}

void emit (Route& r, const std::string& line)
{
    if (r.sink)
        r.sink (line);
    else
        std::fprintf (stderr, "%s\n", line.c_str());
}

void passLocked (Route& r, const std::string& line, double now)
{
    if (r.secondStart < 0 || now < r.secondStart || now - r.secondStart >= 1.0)
    {
        r.secondStart = now;
        r.linesThisSecond = 0;
    }
    if (r.linesThisSecond >= mediaLogLinesPerSecond)
    {
        ++r.dropped;
        return;
    }
    if (r.dropped > 0)
    {
        emit (r, "media decoder: " + std::to_string (r.dropped) + " more messages were not logged");
        r.dropped = 0;
        ++r.linesThisSecond;
    }
    emit (r, line);
    ++r.linesThisSecond;
}

double secondsNow()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ffmpegCallback (void* avcl, int level, const char* format, va_list args)
{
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
            passLocked (r, line, secondsNow());
    }
    if (r.pending.size() > 4096)
    {
        passLocked (r, r.pending, secondsNow());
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

void passMediaLogLine (const std::string& line, double nowSeconds)
{
    auto& r = route();
    std::lock_guard<std::mutex> guard (r.lock);
    passLocked (r, line, nowSeconds);
}
} // namespace plektra::media
