#pragma once

#include "device/common/HidAccess.h"

#include <memory>
#include <mutex>
#include <string>

// A program's HID access to the interfaces the device daemon serves (the virtual interface's pedal
// and foot switches as much as a real interface's), over a connection of its own: a read that waits
// for the device holds up nothing else the program asks of the daemon.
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
    // Sends `request` (its op set here) and waits for the reply; false when the daemon is gone.
    bool call (std::uint32_t hidCall);

    std::mutex lock;
    int fd = -1;
    std::unique_ptr<Request> request;
    std::unique_ptr<Reply> reply;
};
} // namespace plektra::daemon
