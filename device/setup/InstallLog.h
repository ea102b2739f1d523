#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace plektra::setup
{
// The installation library's optional log: closed until a path is given, one line per entry with the
// local time and the level, each line flushed as it is written so that a crash loses nothing.
class LogEntry
{
public:
    enum Level
    {
        error = 0,
        warning = 1,
        info = 2
    };

    LogEntry (int level, const char* format, va_list args);
    std::string format (int flags) const;

    int level;
    std::string text;
};

class LogFile
{
public:
    ~LogFile() { close(); }
    LogFile() = default;
    LogFile (const LogFile&) = delete;
    bool open (const std::string& path);
    bool write (const std::string& text);
    void close();
    bool isOpen() const;

private:
    // Five exports write their enter line before they take the library's lock, so the stream is
    // guarded on its own.
    mutable std::mutex mutex;
    std::FILE* stream = nullptr;
};

class LogManager
{
public:
    virtual ~LogManager() = default;
    void log (int level, const char* format, ...) __attribute__ ((format (printf, 3, 4)));
    LogFile& file() { return logFile; }

private:
    LogFile logFile;
};
} // namespace plektra::setup
