#pragma once

#include "device/daemon/DaemonProtocol.h"
#include "platform/wdm/KEvent.h"
#include "platform/wdm/NtStatus.h"
#include "platform/wdm/UserProcess.h"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

// A program served by the daemon, as the driver sees it: its user memory is only what the current
// request shipped and the sections mapped into it; its event handles are the descriptors it sent.
// Any other address or handle is refused.
namespace plektra::daemon
{
class RemoteProcess : public wdm::UserProcess
{
public:
    std::uint64_t mapSection (const wdm::KSectionPtr& section, std::size_t offset, std::size_t bytes) override;
    bool unmapSection (std::uint64_t userAddress) override;
    bool readUser (std::uint64_t address, void* destination, std::size_t bytes) override;
    bool writeUser (std::uint64_t address, const void* source, std::size_t bytes) override;
    wdm::KEventPtr referenceEvent (std::uint64_t handle) override;

    // [daemon] Around a request of the program's own that is not a control request (a close):
    // what the driver unmaps in it is told to the program, which let go of it.
    struct OwnRequest
    {
        explicit OwnRequest (RemoteProcess& p) : process (p) { process.setServing (true); }
        ~OwnRequest() { process.setServing (false); }
        RemoteProcess& process;
    };
    // [daemon] Around one request.
    void beginRequest (const Request& request);
    void endRequest (Reply& reply, std::vector<int>& fds);
    // Takes the descriptor a program sent for an event handle (closing it when refused): only
    // an eventfd, and at most maxProgramEvents of them held at once.
    wdm::NTSTATUS adoptEvent (std::uint64_t handle, int fd);
    std::size_t eventCount() const;

private:
    void setServing (bool serving);
    struct Section
    {
        wdm::KSectionPtr section;
        std::size_t offset, bytes;
    };
    std::uint8_t* resolve (std::uint64_t address, std::size_t bytes);

    mutable std::mutex lock;
    std::vector<Region> regions;
    std::map<std::uint64_t, Section> mappings;
    std::vector<std::uint64_t> newMaps, unmaps;
    std::map<std::uint64_t, wdm::KEventPtr> events;
    std::uint64_t nextMapping = mappingBase;
    std::thread::id servingThread;   // the thread running this program's request now (none between)
};
} // namespace plektra::daemon
