/*
 * Keeps one watch per thread in a thread-local pointer, which scopes swap in and out and which the
 * stop check and the read statistics look up. Without a watch both do nothing.
 */
#include "platform/media/OpenWatch.h"

namespace plektra::media
{
namespace
{
thread_local std::shared_ptr<OpenWatch> watchOfThisThread;
}

ScopedOpenWatch::ScopedOpenWatch (std::shared_ptr<OpenWatch> watch) : previous (std::move (watchOfThisThread))
{
    watchOfThisThread = std::move (watch);
}

ScopedOpenWatch::~ScopedOpenWatch()
{
    watchOfThisThread = std::move (previous);
}

OpenWatch* currentOpenWatch() noexcept
{
    return watchOfThisThread.get();
}

bool openStopped() noexcept
{
    const auto* watch = watchOfThisThread.get();
    return watch != nullptr && watch->stop.load (std::memory_order_relaxed);
}

void noteRead (int64_t bytes, int64_t micros) noexcept
{
    auto* watch = watchOfThisThread.get();
    if (watch == nullptr)
        return;
    watch->reads.fetch_add (1, std::memory_order_relaxed);
    watch->bytesRead.fetch_add (bytes > 0 ? bytes : 0, std::memory_order_relaxed);
    watch->readMicros.fetch_add (micros, std::memory_order_relaxed);
    auto slowest = watch->slowestReadMicros.load (std::memory_order_relaxed);
    // A failed exchange reloads slowest, so the loop ends once this read is stored or another
    // thread has stored one at least as long. The counters need no ordering among themselves.
    while (micros > slowest && ! watch->slowestReadMicros.compare_exchange_weak (slowest, micros, std::memory_order_relaxed))
    {
    }
}
} // namespace plektra::media
