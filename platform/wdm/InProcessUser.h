#pragma once

#include "platform/wdm/UserProcess.h"

#include <map>
#include <mutex>

// The calling process when the driver runs inside the program itself: user addresses are plain
// pointers of this process and event handles come from the process-wide handle table.
namespace plektra::wdm
{
class InProcessUser : public UserProcess
{
public:
    std::uint64_t mapSection (const KSectionPtr& section, std::size_t offset, std::size_t bytes) override;
    bool unmapSection (std::uint64_t userAddress) override;
    bool readUser (std::uint64_t address, void* destination, std::size_t bytes) override;
    bool writeUser (std::uint64_t address, const void* source, std::size_t bytes) override;
    KEventPtr referenceEvent (std::uint64_t handle) override;

    static std::shared_ptr<InProcessUser> instance();

private:
    std::mutex lock;
    std::map<std::uint64_t, KSectionPtr> mappings;  // keeps a mapped section alive while mapped
};
} // namespace plektra::wdm
