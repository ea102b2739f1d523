#include "platform/Termination.h"

#include <atomic>
#include <csignal>

namespace plektra::platform
{
namespace
{
std::atomic<bool> requested { false };
static_assert (std::atomic<bool>::is_always_lock_free);

void onSignal (int) { requested.store (true, std::memory_order_relaxed); }
} // namespace

void installTerminationHandlers()
{
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset (&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &sa, nullptr);
    sigaction (SIGINT, &sa, nullptr);
    sigaction (SIGHUP, &sa, nullptr);
}

bool terminationRequested() noexcept { return requested.load (std::memory_order_relaxed); }
} // namespace plektra::platform
