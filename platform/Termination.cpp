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
    // A peer that has gone is told by the write that meets it (EPIPE), never by the end of the
    // program: a busy X server resets a new connection now and then, and Xlib's first write on
    // such a connection would otherwise end the start that was about to ask again. The programs
    // this process starts through processes::SpawnAttributes get the default back.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    sigaction (SIGPIPE, &ignore, nullptr);
}

bool terminationRequested() noexcept { return requested.load (std::memory_order_relaxed); }
} // namespace plektra::platform
