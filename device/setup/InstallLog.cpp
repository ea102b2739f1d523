#include "device/setup/InstallLog.h"

#include <ctime>
#include <sys/time.h>

namespace plektra::setup
{
LogEntry::LogEntry (int l, const char* fmt, va_list args) : level (l)
{
    char buffer[2048];
    std::vsnprintf (buffer, sizeof buffer, fmt, args);
    text = buffer;
}

std::string LogEntry::format (int flags) const
{
    std::string line;
    if ((flags & 2) != 0)
    {
        timeval tv {};
        std::tm local {};
        if (::gettimeofday (&tv, nullptr) == 0 && ::localtime_r (&tv.tv_sec, &local) != nullptr)
        {
            char stamp[32];
            std::snprintf (stamp, sizeof stamp, "%02i:%02i:%02i:%03u  ", local.tm_hour, local.tm_min, local.tm_sec,
                           static_cast<unsigned> (tv.tv_usec / 1000));
            line += stamp;
        }
        else
            line += "Unknown time  ";
    }
    if ((flags & 1) != 0)
    {
        switch (level)
        {
            case error: line += "ERROR:  \t"; break;
            case warning: line += "WARNING:\t"; break;
            case info: line += "INFO:   \t"; break;
            default: line += "Unknown type:  "; break;
        }
    }
    return line + text;
}

bool LogFile::isOpen() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return stream != nullptr;
}

bool LogFile::open (const std::string& path)
{
    close();
    std::lock_guard<std::mutex> lock (mutex);
    stream = std::fopen (path.c_str(), "a+e");
    return stream != nullptr;
}

// The log is UTF-8, as every text file of the system is: the acute accent some messages carry
// where an apostrophe would stand ("couldn´t") is written as its two UTF-8 bytes, not the single
// byte of the Windows code page, so that the lines read the same in any viewer of today.
bool LogFile::write (const std::string& text)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (stream == nullptr)
        return false;
    const bool ok = std::fwrite (text.data(), 1, text.size(), stream) == text.size();
    return std::fflush (stream) == 0 && ok;
}

void LogFile::close()
{
    std::lock_guard<std::mutex> lock (mutex);
    if (stream != nullptr)
        std::fclose (stream);
    stream = nullptr;
}

void LogManager::log (int level, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    LogEntry entry (level, format, args);
    va_end (args);
    logFile.write (entry.format (3));
}
} // namespace plektra::setup
