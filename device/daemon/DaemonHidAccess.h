#pragma once

#include "device/common/HidAccess.h"
#include "device/daemon/DaemonConnection.h"

#include <memory>
#include <mutex>
#include <string>

// A program's HID access to the interfaces the device daemon serves (the virtual interface's pedal
// and foot switches as much as a real interface's), over a connection of its own: a read that waits
// for the device holds up nothing else the program asks of the daemon. When the daemon ended and
// another answers, the next look for devices or open connects to it; the old handles are refused.
namespace plektra::daemon
{
struct Request;
struct Reply;

class DaemonHidAccess : public device::HidAccess
{
public:
    explicit DaemonHidAccess (std::string socketPath);
    ~DaemonHidAccess() override;

    bool isConnected() const { return fd >= 0; }

    std::vector<std::string> devices() override;
    Handle open (const std::string& path) override;
    void close (Handle handle) override;
    bool attributes (Handle handle, Attributes& out) override;
    bool caps (Handle handle, Caps& out) override;
    int writeReport (Handle handle, const std::uint8_t* report, int length) override;
    int readReport (Handle handle, std::uint8_t* buffer, int capacity, int timeoutMs) override;

private:
    void connect();
    // Sends `request` (its op set here) and waits for the reply; false when the daemon is gone.
    bool call (std::uint32_t hidCall);
    // The same for a call that names no handle, on a new connection when the old one is dead.
    bool callOrReconnect (std::uint32_t hidCall);
    // Puts the daemon's handle for `h` in the request; false for one of an ended daemon's.
    bool useHandle (Handle h);

    const std::string socketPath;
    std::mutex lock;
    int fd = -1;
    ConnectionHandles handles;
    std::unique_ptr<Request> request;
    std::unique_ptr<Reply> reply;
};
} // namespace plektra::daemon
