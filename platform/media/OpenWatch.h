#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

// A song's open runs on a thread of its own so that the message thread can give it up at a deadline.
// Giving up must also stop it: a reader that walks a damaged or endless file would otherwise keep a
// core and its memory long after nobody waits for it. The open's thread ties a watch to itself;
// every reader on that thread checks it between reads (FFmpeg through its interrupt callback) and
// reports how long its reads took, so that whoever gave the open up can tell a slow disk from a
// file that is itself the cause.
namespace plektra::media
{
struct OpenWatch
{
    std::atomic<bool> stop { false };
    std::atomic<int64_t> reads { 0 };
    std::atomic<int64_t> bytesRead { 0 };
    std::atomic<int64_t> readMicros { 0 };        // time spent inside reads, all together
    std::atomic<int64_t> slowestReadMicros { 0 }; // the longest single read
};

// Ties a watch to the calling thread for its scope (and restores the one before).
class ScopedOpenWatch
{
public:
    explicit ScopedOpenWatch (std::shared_ptr<OpenWatch> watch);
    ~ScopedOpenWatch();
    ScopedOpenWatch (const ScopedOpenWatch&) = delete;
    ScopedOpenWatch& operator= (const ScopedOpenWatch&) = delete;

private:
    std::shared_ptr<OpenWatch> previous;
};

// The watch of the open running on this thread, or null outside one.
OpenWatch* currentOpenWatch() noexcept;

// True once the open running on this thread was given up: its reader stops reading and fails.
bool openStopped() noexcept;

// Each read of a song's bytes on a watched thread reports its size and duration.
void noteRead (int64_t bytes, int64_t micros) noexcept;

// Times one read for noteRead; costs nothing on a thread without a watch (the player's decoding).
class TimedRead
{
public:
    TimedRead() noexcept : watched (currentOpenWatch() != nullptr)
    {
        if (watched)
            start = std::chrono::steady_clock::now();
    }
    void done (int64_t bytes) const noexcept
    {
        if (watched)
            noteRead (bytes, std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::steady_clock::now() - start).count());
    }

private:
    bool watched;
    std::chrono::steady_clock::time_point start {};
};
} // namespace plektra::media
