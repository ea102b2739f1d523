#pragma once

#include "device/common/HidAccess.h"

#include <memory>
#include <vector>

// The daemon's side of the HID calls: runs a program's Op::hid request against the daemon's HID
// access (the HID functions of the interfaces it serves). A program may use only the handles it
// was given on its own connection; what it leaves open is closed when it goes.
namespace plektra::daemon
{
struct Request;
struct Reply;

class DaemonHidService
{
public:
    explicit DaemonHidService (std::shared_ptr<device::HidAccess> hid);

    // [connection] `opened` is the connection's own list of handles.
    void serve (const Request& request, Reply& reply, std::vector<device::HidAccess::Handle>& opened);
    void closeAll (std::vector<device::HidAccess::Handle>& opened);

private:
    std::shared_ptr<device::HidAccess> hid;
};
} // namespace plektra::daemon
