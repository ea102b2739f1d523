/*
 * Turns interface changes read from a daemon connection into calls of the sink, on one reader
 * thread per start. The thread sleeps in poll on the daemon's descriptor and on an eventfd that
 * stop writes to, and reopens the connection itself after a loss. A daemon that is absent at start
 * is therefore no failure.
 */
#include "common/audio/CPKDaemonEventSource.h"

#include "device/daemon/DaemonSubscription.h"

#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

struct CPKDaemonEventSource::Subscription
{
    plektra::daemon::DaemonSubscription daemon;
};

CPKDaemonEventSource::CPKDaemonEventSource (std::string socket, std::string cls)
    : socketPath (std::move (socket)), interfaceClass (std::move (cls))
{
}

CPKDaemonEventSource::~CPKDaemonEventSource() { stop(); }

bool CPKDaemonEventSource::start (Sink s)
{
    stop();
    stopFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0)
        return false;
    sink = std::move (s);
    // Subscribed here, before the device's own look at start: nothing that comes between the two
    // is missed, and what the look finds is not told again.
    auto subscription = std::make_shared<Subscription>();
    const bool subscribed = subscription->daemon.open (socketPath, interfaceClass);
    try
    {
        // The sink and stopFd are set before the thread exists, so it reads them without a lock.
        // The captured shared pointer keeps the subscription alive until run returns.
        reader = std::thread ([this, subscription, subscribed] { run (*subscription, subscribed); });
    }
    catch (const std::system_error&)
    {
        ::close (stopFd);
        stopFd = -1;
        return false;
    }
    return true;
}

void CPKDaemonEventSource::stop()
{
    if (reader.joinable())
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto w = ::write (stopFd, &one, sizeof one);
        // Joined before the descriptor is closed, since the thread still polls it. The sink runs
        // on that thread, so it must not call stop.
        reader.join();
    }
    if (stopFd >= 0)
        ::close (stopFd);
    stopFd = -1;
}

void CPKDaemonEventSource::run (Subscription& subscription, bool subscribedAtStart)
{
    auto& daemon = subscription.daemon;
    bool skipPresent = subscribedAtStart;
    plektra::daemon::ReconnectWait reconnect;
    if (! daemon.isOpen())
        reconnect.failed();
    std::vector<plektra::daemon::InterfaceChange> changes;
    for (;;)
    {
        pollfd p[2] { { stopFd, POLLIN, 0 }, { daemon.descriptor(), POLLIN, 0 } };
        // With a connection the wait has no limit; without one it ends in time for the next
        // attempt.
        const int n = ::poll (p, 2, daemon.isOpen() ? -1 : reconnect.msToNextLook());
        if (n < 0 && errno != EINTR)
            return;
        if ((p[0].revents & POLLIN) != 0)
            return;
        if (! daemon.isOpen())
        {
            if (reconnect.due())
            {
                if (daemon.open (socketPath, interfaceClass))
                    reconnect.succeeded();
                else
                    reconnect.failed();
            }
            continue;
        }
        if ((p[1].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        changes.clear();
        const bool alive = daemon.read (changes);
        for (const auto& c : changes)
            if (! (c.atSubscribe && skipPresent))
                sink (c.arrived);
        if (! alive)
        {
            // After a lost connection, whatever the next daemon already serves counts as an
            // arrival, so entries marked atSubscribe are passed on from here.
            skipPresent = false;
            reconnect.failed();
        }
    }
}
