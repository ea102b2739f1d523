#pragma once

#include <cstdint>

// The messages between a program and the device daemon over a SOCK_SEQPACKET socket: one request,
// one reply. User memory that a block names travels as regions under addresses the daemon can
// check; sections travel as memfd descriptors and events as eventfd descriptors (SCM_RIGHTS).
namespace plektra::daemon
{
enum class Op : std::uint32_t { interfaces = 1, open = 2, close = 3, control = 4 };

constexpr int maxRegions = 2;
constexpr int maxRegionBytes = 1024;
constexpr int maxMaps = 2;
constexpr int maxUnmaps = 4;
// Addresses the daemon hands out: regions of one request, and sections mapped into the program.
constexpr std::uint64_t regionBase = 0x0000'1000'0000'0000ull;
constexpr std::uint64_t regionStride = 0x1000;
constexpr std::uint64_t mappingBase = 0x0000'2000'0000'0000ull;
// Request flag: the program waits for no reply. Only the period hand-back (5, 9), whose answer
// is always success and changes nothing in the block, travels so; it saves the program a wait
// for the daemon in every period.
constexpr std::uint32_t requestPosted = 1;

struct Region
{
    std::uint64_t address = 0;
    std::uint32_t bytes = 0;
    std::uint32_t pad = 0;
    std::uint8_t data[maxRegionBytes] {};
};

struct Request
{
    Op op = Op::control;
    std::uint32_t regionCount = 0;
    std::uint64_t handle = 0;
    std::uint64_t eventHandle = 0;   // the handle value a passed descriptor stands for
    std::uint32_t code = 0;
    std::uint32_t inputLength = 0;
    std::uint32_t outputLength = 0;
    std::uint32_t flags = 0;
    std::uint8_t block[128] {};
    char path[256] {};
    Region regions[maxRegions];
};

struct Mapping
{
    std::uint64_t address = 0;
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
};

struct Reply
{
    std::uint32_t status = 0;
    std::uint32_t information = 0;
    std::uint64_t handle = 0;
    std::uint32_t regionCount = 0;
    std::uint32_t mapCount = 0;       // one descriptor per mapping, in order
    std::uint32_t unmapCount = 0;
    std::uint32_t pad = 0;
    std::uint8_t block[128] {};
    char text[1024] {};               // interface paths, one per line
    Region regions[maxRegions];
    Mapping maps[maxMaps];
    std::uint64_t unmaps[maxUnmaps] {};
};
} // namespace plektra::daemon
