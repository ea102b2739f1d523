#pragma once

#include "device/common/HidAccess.h"
#include "device/daemon/RefusedPeerLog.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// One driver instance for every program: serves the private control code over a Unix socket.
// Each connection is one program, with its own view of user memory and event handles.
namespace plektra::daemon
{
class DaemonHidService;

class DeviceDaemon
{
public:
    explicit DeviceDaemon (std::string socketPath);
    ~DeviceDaemon();

    // [message] false when the socket cannot be made, or when another daemon answers on it
    // (a socket file nobody answers on is left over from a daemon that ended: it is replaced).
    bool start();
    void stop();    // [message] closes every connection
    const std::string& path() const { return socketPath; }
    // [message] Why start() failed, as a sentence for the user.
    const std::string& error() const { return lastError; }

    // $PLEKTRA_DEVICE_SOCKET, else "plekdrv.sock" in the user's private socket folder; empty, with
    // `error` said, when there is no such folder (one that others can reach is never used).
    static std::string defaultPath (std::string& error);
    static std::string defaultPath();
    // [message] Before start: why the path given is empty, told by start().
    void setPathError (std::string e) { pathError = std::move (e); }

    // [message] Before start: drainPosted() will be called before every batch of bus frames, so
    // a program alone on the driver may post its hand-backs without waking the daemon.
    void setDrainedByClock (bool drained) { drainedByClock = drained; }
    // [bus clock] Takes the hand-backs the programs posted; never waits for a program's request.
    void drainPosted();
    // [message] The CPU the bus clock is kept on (-1: none). The first program to stream is asked
    // to keep its stream thread there too; the others run where the system puts them, so that
    // two programs' audio work is not squeezed onto one CPU.
    void setStreamCpu (int cpu) { streamCpu.store (cpu); }
    // [message] Before start: the bus clock's FIFO priority while it follows a real-time sound
    // server's periods (0: the clock's own, far above). The programs' stream threads and the
    // connections stay under it, and so under the server's threads.
    void setClockPriority (int priority) { clockPriority.store (priority); }
    // [message] Before start: the HID functions the programs' HID calls reach (none without it).
    void setHid (std::shared_ptr<device::HidAccess> hid);
    // [message] Before start: what moves the virtual interface's pedal and switches (Op::virtualControl);
    // without it, or when it returns false, the request is refused. Called on a connection's thread.
    using VirtualControlFn = std::function<bool (std::uint32_t control, std::uint64_t value)>;
    void setVirtualControl (VirtualControlFn f) { virtualControl = std::move (f); }
    // [message] Before start: whether a program may end the daemon now (Op::retire), given the
    // connections it serves, the asker's among them; without it every such request is refused.
    // Called on the asking connection's thread.
    using RetireFn = std::function<bool (std::size_t connections)>;
    void setRetire (RetireFn f) { retire = std::move (f); }
    // [message] Before start: called by start() once the socket's path is the daemon's and before a
    // program can reach it there (a socket systemd hands over: before the first request is read).
    // What the programs read beside the socket is written then: a program that finds the daemon
    // answering finds that too.
    using BoundFn = std::function<void()>;
    void setOnBound (BoundFn f) { onBound = std::move (f); }
    // [any] The programs connected now (each program's driver and HID connections count).
    std::size_t connectionCount();

private:
    struct Connection;
    struct Subscriber;
    struct NoticeHub;
    void acceptLoop();
    void serve (const std::shared_ptr<Connection>& connection);
    void takePosted (Connection& c);   // the caller holds c.busy
    // One control request of the program, asked or posted; the caller holds c.busy.
    static void runControl (Connection& c, struct Request& request, struct Reply& reply, std::vector<int>& fds);
    void openPostBox (Connection& c, struct Reply& reply, std::vector<int>& fds);
    void updateDoorbells();            // the caller holds `lock`
    void serveNewConnection (int fd);
    void joinFinished();               // on the accept loop
    void backOff();                    // on the accept loop: waits a little, or until stop()
    void removeOwnSocket();
    // The connection's thread after Op::subscribe: sends the connection's notices until it closes.
    std::shared_ptr<Subscriber> subscribe (const struct Request& request);
    void sendNotices (Connection& c, Subscriber& s);

    std::string socketPath;
    int listenFd = -1;
    int stopFd = -1;   // eventfd that ends the accept loop
    int reapFd = -1;   // eventfd: a connection's thread has finished and can be joined
    std::string lastError;
    std::string pathError;
    ino_t socketInode = 0;   // ours, so that stop() never removes another daemon's socket
    std::atomic<bool> running { false };
    std::thread acceptor;
    bool drainedByClock = false;
    std::atomic<int> streamCpu { -1 };
    std::atomic<int> clockPriority { 0 };
    std::shared_ptr<DaemonHidService> hidService;
    VirtualControlFn virtualControl;
    RetireFn retire;
    BoundFn onBound;
    // Interface arrivals and removals reach the subscribed connections through it; the registry
    // may call it after stop() has withdrawn it, so it is shared with the registry's listener.
    std::shared_ptr<NoticeHub> notices;
    int noticeListener = 0;
    std::mutex lock;
    std::vector<std::shared_ptr<Connection>> connections;
    // One thread per connection; a thread that ends puts its connection in `finished`, and the
    // accept loop joins it, so a daemon that serves many programs over time keeps no dead stacks.
    // Keyed by a number of their own: a connection's memory may be reused before its thread is joined.
    std::map<std::uint64_t, std::thread> servers;
    std::vector<std::uint64_t> finished;
    std::uint64_t connectionsMade = 0;   // accept loop only
    RefusedPeerLog refusedPeers;
};
} // namespace plektra::daemon
