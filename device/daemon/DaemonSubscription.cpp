/*
 * Subscribes to the daemon's interface notices over a socket and turns them into changes for the
 * owner. open() sends the request and waits for its reply; read() then takes the queued notices
 * and keeps the links told so far, which decide whether a notice is news. Each failure ends in
 * close(), which empties those sets.
 */
#include "device/daemon/DaemonSubscription.h"

#include "device/daemon/DaemonConnection.h"
#include "device/daemon/DaemonProtocol.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace plektra::daemon
{
DaemonSubscription::~DaemonSubscription() { close(); }

void DaemonSubscription::close()
{
    if (fd >= 0)
        ::close (fd);
    // Makes a second close() harmless: the old number may belong to another descriptor by then.
    fd = -1;
    known.clear();
    simulatedLinks.clear();
}

bool DaemonSubscription::open (const std::string& socketPath, const std::string& interfaceClass)
{
    close();
    auto request = std::make_unique<Request>();
    if (interfaceClass.size() >= sizeof request->path)
        return false;
    fd = connectToDaemon (socketPath);
    if (fd < 0)
        return false;
    request->op = Op::subscribe;
    std::strncpy (request->path, interfaceClass.c_str(), sizeof request->path - 1);
    auto reply = std::make_unique<Reply>();
    // A daemon that takes the connection but never answers does not hold the owner's loop.
    timeval wait { 2, 0 };
    ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // Each message arrives whole or not at all, so any other size counts as a refusal, as does a
    // time-out. Notices sent right behind the reply stay queued for read().
    const bool answered = ::send (fd, request.get(), sizeof (Request), MSG_NOSIGNAL) == static_cast<ssize_t> (sizeof (Request))
                          && ::recv (fd, reply.get(), sizeof (Reply), 0) == static_cast<ssize_t> (sizeof (Reply)) && reply->status == 0;
    if (! answered)
    {
        close();
        return false;
    }
    timeval none {};
    ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    return true;
}

bool DaemonSubscription::read (std::vector<InterfaceChange>& out)
{
    if (fd < 0)
        return false;
    for (;;)
    {
        Notice n;
        const auto got = ::recv (fd, &n, sizeof n, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t> (sizeof n))
            break;   // the daemon ended, dropped us, or sent what is not a notice
        n.link[sizeof n.link - 1] = 0;
        const std::string link (n.link);
        if (n.kind == NoticeKind::removed)
        {
            // A removal of a link not known is dropped. The second erase both tidies the set and
            // tells whether the link was simulated.
            if (known.erase (link) > 0)
                out.push_back ({ false, simulatedLinks.erase (link) > 0, false, link });
        }
        else if ((n.kind == NoticeKind::present || n.kind == NoticeKind::arrived) && known.insert (link).second)
        {
            const bool simulated = n.origin == InterfaceOrigin::simulated;
            if (simulated)
                simulatedLinks.insert (link);
            out.push_back ({ true, simulated, n.kind == NoticeKind::present, link });
        }
    }
    // Must come before close(), which clears both sets. Changes gathered earlier in this call stay
    // in `out`, although the result is false.
    for (const auto& link : known)
        out.push_back ({ false, simulatedLinks.count (link) > 0, false, link });
    close();
    return false;
}
} // namespace plektra::daemon
