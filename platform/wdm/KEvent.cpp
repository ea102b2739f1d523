/*
 * Represents an event by an eventfd counter: nonzero means signalled, set adds one and a read
 * empties it. Waiting polls the descriptor, and just the auto-reset kind then reads it, so several
 * sets before a wait release a single waiter.
 */
#include "platform/wdm/KEvent.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plektra::wdm
{
KEvent::KEvent (Type t, bool signalled) : type (t)
{
    // Non-blocking mode is required: a reset of an unsignalled event, or a waiter that lost the
    // race for the signal, must return from read at once instead of hanging.
    fd = ::eventfd (signalled ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
}

KEvent::KEvent (Type t, int adoptedFd) : type (t), fd (adoptedFd) {}

KEvent::~KEvent()
{
    if (fd >= 0)
        ::close (fd);
}

void KEvent::set() noexcept
{
    if (fd < 0)
        return;
    std::uint64_t one = 1;
    // A full counter (EAGAIN) is still signalled, which is all a set needs.
    [[maybe_unused]] auto r = ::write (fd, &one, sizeof one);
}

void KEvent::reset() noexcept
{
    if (fd < 0)
        return;
    std::uint64_t v;
    [[maybe_unused]] auto r = ::read (fd, &v, sizeof v);
}

bool KEvent::isSignalled() noexcept
{
    if (fd < 0)
        return false;
    // A zero time-out makes this a peek, which leaves an auto-reset signal in place for a real
    // wait.
    pollfd p { fd, POLLIN, 0 };
    return ::poll (&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

int KEvent::wait (int timeoutMs) noexcept
{
    if (fd < 0)
        return -1;
    using clock = std::chrono::steady_clock;
    // The deadline is fixed once so that retries do not extend the wait: if 100 ms were asked and
    // a system signal interrupts after 30, the next poll gets about 70.
    const auto deadline = clock::now() + std::chrono::milliseconds (timeoutMs < 0 ? 0 : timeoutMs);
    for (;;)
    {
        int remaining = -1;
        if (timeoutMs >= 0)
        {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - clock::now()).count();
            remaining = left < 0 ? 0 : static_cast<int> (left);
        }
        pollfd p { fd, POLLIN, 0 };
        const int r = ::poll (&p, 1, remaining);
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            return waitTimeout;
        if (type == Type::manualReset)
            return waitObject0;
        std::uint64_t v;
        if (::read (fd, &v, sizeof v) == sizeof v)
            return waitObject0;
        // Another waiter took the signal first: wait again for what is left of the time-out.
        if (timeoutMs >= 0 && clock::now() >= deadline)
            return waitTimeout;
    }
}
} // namespace plektra::wdm
