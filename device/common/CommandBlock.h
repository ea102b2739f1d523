#pragma once

#include <cstdint>
#include <cstring>

// The 128-byte request and reply of the private control code. Fields are little-endian words at
// fixed offsets; the 8-byte slots at +16, +24, +32, +48 and +72 carry addresses, handles and tokens.
namespace plektra::device
{
struct CommandBlock
{
    std::uint8_t bytes[128] {};

    std::uint32_t u32 (int offset) const noexcept
    {
        std::uint32_t v;
        std::memcpy (&v, bytes + offset, 4);
        return v;
    }
    void setU32 (int offset, std::uint32_t v) noexcept { std::memcpy (bytes + offset, &v, 4); }
    std::uint64_t u64 (int offset) const noexcept
    {
        std::uint64_t v;
        std::memcpy (&v, bytes + offset, 8);
        return v;
    }
    void setU64 (int offset, std::uint64_t v) noexcept { std::memcpy (bytes + offset, &v, 8); }

    std::uint32_t group() const noexcept { return u32 (0); }
    std::uint32_t sub() const noexcept { return u32 (8); }
    void clear() noexcept { std::memset (bytes, 0, sizeof bytes); }
    static CommandBlock make (std::uint32_t group, std::uint32_t sub) noexcept
    {
        CommandBlock b;
        b.setU32 (0, group);
        b.setU32 (8, sub);
        return b;
    }
};
static_assert (sizeof (CommandBlock) == 128);
} // namespace plektra::device
