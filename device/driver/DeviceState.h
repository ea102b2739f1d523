#pragma once

#include "device/common/SampleBlockPool.h"
#include "device/common/StatusArea.h"
#include "platform/wdm/KEvent.h"
#include "platform/wdm/KSection.h"
#include "platform/wdm/UserProcess.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One started device: its shared memory (sample pool with the status area, the slot-ring pool, the
// streaming client's shared area), its event slots, its user mappings and its stream engine.
namespace plektra::driver
{
class StreamEngine;

// [message] Where the driver tells what its user should hear of (the daemon's log); set once
// before the driver runs. Nothing is told without it.
void setDriverLog (std::function<void (const std::string&)> log);

class DeviceState
{
public:
    static constexpr std::size_t samplePoolBytes = 50 * 4096 + sizeof (device::StatusArea);

    DeviceState();
    ~DeviceState();

    bool isValid() const { return samplePool != nullptr && blockPool != nullptr; }
    device::StatusArea* status() const { return statusArea; }
    std::uint8_t* samplePoolData() const { return samplePool->data(); }
    device::SampleBlockPool* blocks() const { return reinterpret_cast<device::SampleBlockPool*> (blockPool->data()); }

    wdm::KSectionPtr samplePool;
    wdm::KSectionPtr blockPool;
    device::StatusArea* statusArea = nullptr;
    std::unique_ptr<StreamEngine> engine;

    // Event slots of the control protocol.
    std::mutex eventLock;
    wdm::KEventPtr reinitEvent, periodEvent;
    void signalReinit();
    void signalPeriodEvent();

    // User mappings (status area: many; block pool and shared area: one each).
    struct StatusMapping
    {
        std::weak_ptr<wdm::UserProcess> process;
        std::uint64_t userAddress;
        std::uint64_t token;
    };
    std::mutex mappingLock;
    std::vector<StatusMapping> statusMappings;
    std::weak_ptr<wdm::UserProcess> poolProcess;
    std::uint64_t poolAddress = 0;
    wdm::KSectionPtr sharedArea;
    std::weak_ptr<wdm::UserProcess> sharedProcess;
    std::uint64_t sharedUserAddress = 0;
    std::uint64_t nextToken = 0x51A7'0000'0001ull;
    void undoMappings();
    // The program that started the buffer client, and the one that named the period event.
    std::weak_ptr<wdm::UserProcess> bufferProcess;
    // The buffer client is one program's at a time. A second program that starts it takes it over;
    // the first is kept here with its stream event, and gets the stream back when the second stops
    // it or goes. `bufferLock` orders the programs' starts and stops.
    std::mutex bufferLock;
    wdm::KEventPtr bufferEvent;
    std::weak_ptr<wdm::UserProcess> displacedProcess;
    wdm::KEventPtr displacedEvent;
    // [passive] (5, 4): `sender` starts the buffer client with `event`, or stops it.
    void startBufferClient (wdm::UserProcess& sender, wdm::KEventPtr event);
    void stopBufferClient (wdm::UserProcess& sender);
    std::weak_ptr<wdm::UserProcess> periodProcess, reinitProcess;
    // [passive] A program's last handle went: stops the clients it left running, clears its events
    // and undoes its mappings.
    void releaseProcess (wdm::UserProcess& process);

    // Kernel-mode client interface state.
    struct Notification
    {
        bool enabled = false;
        void (*routine) (std::uint32_t, std::uint32_t, void*) = nullptr;
        void* context = nullptr;
    };
    Notification notifications[512];
    std::uint32_t useCounters[256] {};
    std::uint64_t command1Values[16][2] {};
    void notify (int a, int b, int c);

    // GSIF host period routine.
    std::atomic<void (*) (std::uint32_t, void*)> gsifRoutine { nullptr };
    std::atomic<void*> gsifContext { nullptr };
    wdm::KEvent workDone { wdm::KEvent::Type::autoReset, true };
};
} // namespace plektra::driver
