#include "device/driver/DeviceState.h"

#include "device/driver/StreamEngine.h"

namespace plektra::driver
{
DeviceState::DeviceState()
{
    samplePool = wdm::KSection::create (samplePoolBytes);
    blockPool = wdm::KSection::create (sizeof (device::SampleBlockPool));
    if (samplePool != nullptr)
        statusArea = reinterpret_cast<device::StatusArea*> (samplePool->data() + 50 * 4096);
}

DeviceState::~DeviceState()
{
    engine.reset();
}

void DeviceState::signalReinit()
{
    std::lock_guard g (eventLock);
    if (reinitEvent)
        reinitEvent->set();
}

void DeviceState::signalPeriodEvent()
{
    // Called from the completion paths; the slot is read under its lock so a replacement from a
    // control request cannot free the event under the signal.
    std::lock_guard g (eventLock);
    if (periodEvent)
        periodEvent->set();
}

void DeviceState::undoMappings()
{
    std::lock_guard g (mappingLock);
    for (auto& m : statusMappings)
        if (auto p = m.process.lock())
            p->unmapSection (m.userAddress);
    statusMappings.clear();
    if (auto p = poolProcess.lock(); p && poolAddress != 0)
        p->unmapSection (poolAddress);
    poolAddress = 0;
    if (auto p = sharedProcess.lock(); p && sharedUserAddress != 0)
        p->unmapSection (sharedUserAddress);
    sharedUserAddress = 0;
    sharedArea.reset();
}

void DeviceState::notify (int a, int b, int c)
{
    auto& n = notifications[(a * 16 + b) * 16 + c];
    if (n.enabled && n.routine != nullptr)
        n.routine (static_cast<std::uint32_t> (a), static_cast<std::uint32_t> (c), n.context);
}
} // namespace plektra::driver
