#pragma once

#include "platform/wdm/KEvent.h"
#include "platform/wdm/KSection.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The address space and handle table of the process that sent a request. The driver reaches user
// memory and user event handles only through this, so every address and handle is checked by the
// side that knows the process (the same process, or the daemon for a program elsewhere).
namespace plektra::wdm
{
class UserProcess : public std::enable_shared_from_this<UserProcess>
{
public:
    virtual ~UserProcess() = default;

    // Maps part of a section into the process; 0 when that is refused.
    virtual std::uint64_t mapSection (const KSectionPtr& section, std::size_t offset, std::size_t bytes) = 0;
    // Undoes a mapping this process holds; false when the address names none.
    virtual bool unmapSection (std::uint64_t userAddress) = 0;

    // Copies from or to user memory; false for an address range the process does not own.
    virtual bool readUser (std::uint64_t address, void* destination, std::size_t bytes) = 0;
    virtual bool writeUser (std::uint64_t address, const void* source, std::size_t bytes) = 0;

    // The event object that a handle value names, or null (not a handle, or not an event).
    virtual KEventPtr referenceEvent (std::uint64_t handle) = 0;
};

using UserProcessPtr = std::shared_ptr<UserProcess>;
} // namespace plektra::wdm
