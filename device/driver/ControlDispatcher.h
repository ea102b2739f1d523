#pragma once

#include "device/common/CommandBlock.h"
#include "platform/wdm/NtStatus.h"
#include "platform/wdm/UserProcess.h"

// The private control code's command groups: reads a 128-byte block, acts on the device, writes
// the reply fields in place. Every address and handle in the block is resolved through the sender's
// process, never used as it stands.
namespace plektra::driver
{
class DeviceState;
class GsifPort;

class ControlDispatcher
{
public:
    static wdm::NTSTATUS dispatch (DeviceState* state, GsifPort* gsif, device::CommandBlock& block, wdm::UserProcess& sender);

private:
    static wdm::NTSTATUS identity (DeviceState*, GsifPort*, device::CommandBlock&);
    static wdm::NTSTATUS streaming (DeviceState&, device::CommandBlock&, wdm::UserProcess&);
    static wdm::NTSTATUS settings (DeviceState&, device::CommandBlock&, wdm::UserProcess&);
    static wdm::NTSTATUS buffer (DeviceState&, device::CommandBlock&, wdm::UserProcess&);
};
} // namespace plektra::driver
