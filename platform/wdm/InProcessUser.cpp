#include "platform/wdm/InProcessUser.h"

#include "platform/wdm/KHandleTable.h"

#include <cstring>

namespace plektra::wdm
{
namespace
{
// Within one process there is no boundary to check beyond a usable range: null and ranges that
// wrap around the address space are refused, as the platform's probe would.
bool plausibleRange (std::uint64_t address, std::size_t bytes)
{
    return address >= 0x10000 && address + bytes >= address;
}
} // namespace

std::uint64_t InProcessUser::mapSection (const KSectionPtr& section, std::size_t offset, std::size_t bytes)
{
    if (section == nullptr || offset + bytes > section->size())
        return 0;
    const auto address = reinterpret_cast<std::uint64_t> (section->data() + offset);
    std::lock_guard g (lock);
    mappings[address] = section;
    return address;
}

bool InProcessUser::unmapSection (std::uint64_t userAddress)
{
    std::lock_guard g (lock);
    return mappings.erase (userAddress) == 1;
}

bool InProcessUser::readUser (std::uint64_t address, void* destination, std::size_t bytes)
{
    if (! plausibleRange (address, bytes))
        return false;
    std::memcpy (destination, reinterpret_cast<const void*> (address), bytes);
    return true;
}

bool InProcessUser::writeUser (std::uint64_t address, const void* source, std::size_t bytes)
{
    if (! plausibleRange (address, bytes))
        return false;
    std::memcpy (reinterpret_cast<void*> (address), source, bytes);
    return true;
}

KEventPtr InProcessUser::referenceEvent (std::uint64_t handle)
{
    return KHandleTable::process().lookup (handle);
}

std::shared_ptr<InProcessUser> InProcessUser::instance()
{
    static auto user = std::make_shared<InProcessUser>();
    return user;
}
} // namespace plektra::wdm
