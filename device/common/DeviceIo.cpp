/*
 * Keeps the process-wide driver channel and turns events into handles of the process handle table.
 * One mutex guards both the channel and the factory. The factory runs on demand inside current()
 * with that mutex held, so it must not call current(), setCurrent() or setFactory() itself.
 */
#include "device/common/DeviceIo.h"

#include "platform/wdm/KHandleTable.h"

#include <mutex>

namespace plektra::device
{
namespace
{
std::mutex channelLock;
std::shared_ptr<DeviceIo> channel;
std::shared_ptr<DeviceIo> (*channelFactory)() = nullptr;
} // namespace

std::uint64_t DeviceIo::createEvent (bool manualReset, bool signalled)
{
    auto e = std::make_shared<wdm::KEvent> (manualReset ? wdm::KEvent::Type::manualReset : wdm::KEvent::Type::autoReset, signalled);
    if (! e->isValid())
        return 0;
    return wdm::KHandleTable::process().add (std::move (e));
}

wdm::KEventPtr DeviceIo::event (std::uint64_t handle)
{
    return wdm::KHandleTable::process().lookup (handle);
}

void DeviceIo::closeEvent (std::uint64_t handle)
{
    wdm::KHandleTable::process().remove (handle);
}

std::shared_ptr<DeviceIo> DeviceIo::current()
{
    std::lock_guard g (channelLock);
    if (channel == nullptr && channelFactory != nullptr)
        channel = channelFactory();
    // The empty channel is not stored, so a factory that returned null is asked again on the next
    // call.
    if (channel == nullptr)
        return std::make_shared<NoDeviceIo>();
    return channel;
}

void DeviceIo::setCurrent (std::shared_ptr<DeviceIo> io)
{
    std::lock_guard g (channelLock);
    channel = std::move (io);
}

void DeviceIo::setFactory (std::shared_ptr<DeviceIo> (*factory)())
{
    std::lock_guard g (channelLock);
    channelFactory = factory;
}
} // namespace plektra::device
