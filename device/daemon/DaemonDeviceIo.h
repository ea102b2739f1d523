#pragma once

#include "device/common/DeviceIo.h"
#include "device/daemon/DaemonConnection.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A program's channel to the driver held by the device daemon: requests go over the socket, the
// user memory a block names travels with it, mapped sections arrive as descriptors and are mapped
// here, and the program's addresses are put back into every block and variable it gets. The
// period hand-back (5, 9) is posted: it is not waited for (its answer is always success with the
// block unchanged), and it goes through a box in shared memory that the daemon empties on its bus
// clock, so a stream costs the program one wake-up per period and the daemon none of its own.
// When the daemon ended and another answers on the socket, the next look for interfaces or open
// connects to it; the handles of the ended daemon are refused here from then on.
namespace plektra::daemon
{
struct Request;
struct Reply;
struct PostBox;

class DaemonDeviceIo : public device::DeviceIo
{
public:
    explicit DaemonDeviceIo (std::string socketPath);
    ~DaemonDeviceIo() override;

    bool isConnected() const { return fd >= 0; }

    std::vector<std::string> interfaces (const std::string& classGuid) override;
    Handle open (const std::string& path) override;
    void close (Handle handle) override;
    std::uint32_t control (Handle handle, std::uint32_t code, void* buffer, std::uint32_t inputLength,
                           std::uint32_t outputLength, std::uint32_t* information) override;

    // Installs factories that connect the driver channel and the HID access to the daemon at the
    // default path.
    static void useDaemon();

private:
    void connect();   // the caller holds `lock`, or is the constructor
    // One request and its reply; false, with the connection dropped, when either did not go whole.
    bool exchange (Request& request, Reply& reply, int passFd);
    // A request that needs no handle: sent again on a new connection when the old one is dead.
    bool exchangeOrReconnect();
    void dropConnection();   // the caller holds `lock`
    bool post (const Request& request);
    void openPostBox();
    void applyMappings (const Reply& reply, const std::vector<int>& fds);
    std::uint64_t toDaemon (std::uint64_t local) const;
    std::uint64_t toLocal (std::uint64_t daemonAddress) const;

    struct Mapped
    {
        void* base;        // page-aligned start of our mapping
        std::uint64_t bytes;
    };
    const std::string socketPath;
    std::mutex lock;
    int fd = -1;
    ConnectionHandles handles;
    // One request and one reply, reused under `lock`: a period allocates nothing.
    std::unique_ptr<Request> request;
    std::unique_ptr<Reply> reply;
    std::map<std::uint64_t, Mapped> mappings;   // by the daemon's address
    std::vector<Mapped> retired;                // of connections to daemons that ended
    std::vector<int> received;
    PostBox* box = nullptr;
    int doorbell = -1;
    bool boxAsked = false;
};
} // namespace plektra::daemon
