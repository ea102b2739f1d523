#pragma once

#include <atomic>
#include <cstdint>

// The messages between a program and the device daemon over a SOCK_SEQPACKET socket: one request,
// one reply. User memory that a block names travels as regions under addresses the daemon can
// check; sections travel as memfd descriptors and events as eventfd descriptors (SCM_RIGHTS).
namespace plektra::daemon
{
enum class Op : std::uint32_t { interfaces = 1, open = 2, close = 3, control = 4, postBox = 5, hid = 6, subscribe = 7, virtualControl = 8,
                                retire = 9 };
// Op::retire asks a daemon that a program started for itself (one that ends when idle) to end now,
// so that the asking program can start one on the sound system its user chose: status 0 when the
// daemon serves no other connection and ends; refused when it serves another program or
// was started by someone else, who keeps it as started (an invalid device request).
// Op::virtualControl moves the virtual interface's expression pedal or presses one of its foot
// switches, as a guitarist's foot would: `code` names the control, `handle` carries its value
// (the pedal 0 to 1023 from heel to toe; a switch 1, one press, which flips the switch's bit as
// the interface reports a press: its switches latch). The programs see the change
// where they see the interface's own, in its HID state reports. Status 0 when done; an invalid
// parameter for a value out of range; an invalid device request while no virtual interface is served.
enum class VirtualControl : std::uint32_t { pedal = 1, switch1 = 2, switch2 = 3 };
constexpr int virtualPedalTop = 1023;

// Op::subscribe turns the connection into a one-way stream of interface notices: the reply (status
// 0) is followed by one Notice of kind `present` for each interface of the class named in `path`
// (none: the driver's own) that is there now, then by an `arrived` or `removed` notice whenever one comes or goes, until the
// connection closes. The connection takes no further requests. Notices are queued for the
// connection and sent without waiting for the program: one that falls `maxQueuedNotices` behind is
// dropped (it connects again and reads the present interfaces afresh). The same interface may be
// told twice around the subscription (present, then arrived); a program keeps the set it was told.
enum class NoticeKind : std::uint32_t { present = 1, arrived = 2, removed = 3 };
// A real interface on the USB bus, or the daemon's virtual interface (whose HID function has no
// node of the system's own, so its arrival is also the arrival of its HID function).
enum class InterfaceOrigin : std::uint32_t { real = 1, simulated = 2 };
struct Notice
{
    NoticeKind kind = NoticeKind::present;
    InterfaceOrigin origin = InterfaceOrigin::real;
    char link[256] {};
};
constexpr int maxQueuedNotices = 64;

// The daemon's HID functions (the interface's pedal and foot switches), one call per Op::hid request,
// named by `code`. A program reads its reports on a connection of its own, so that a read that
// waits for the device never holds up the requests of its stream. The request's `handle` is a
// handle the daemon handed this connection; `inputLength` is the report's length (write) or the
// room for it (read); `outputLength` is the read's time-out in ms. Reports travel in regions[0];
// `information` is the call's int result (bytes, 0 on time-out, -1 on failure), `status` 0 when
// the call succeeded. Device paths come back in `text`, one per line; attributes and caps in the
// block as three and two little-endian 16-bit words.
enum class HidCall : std::uint32_t { devices = 1, open = 2, close = 3, attributes = 4, caps = 5, write = 6, read = 7 };
constexpr int maxHidReadWaitMs = 1000;

// Event descriptors the daemon keeps for one program. The driver holds at most three per opened
// interface (the period, re-initialisation and stream events) and the device API opens at most
// eight interfaces: 24. A program that sends more than this is refused instead of using up the
// daemon's descriptors.
constexpr int maxProgramEvents = 64;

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

// The period hand-backs of one program, posted through shared memory instead of the socket: the
// program writes entries and moves `written`, the daemon copies them out, checks them as it checks
// any request and moves `taken`. The daemon takes them before each batch of bus frames when its
// bus clock does so and this is the only program using the driver; otherwise it sets
// `ringDoorbell`, and the program signals the doorbell eventfd after each post. A program that
// finds the box full sends the hand-back over the socket, which takes the box first, so the
// order holds. The reply to Op::postBox carries the box's memfd and the doorbell's eventfd.
constexpr std::uint32_t postBoxEntries = 16;
struct PostBox
{
    struct Entry
    {
        std::uint64_t handle;
        std::uint32_t code, inputLength, outputLength, pad;
        std::uint8_t block[128];
    };
    std::atomic<std::uint32_t> written;
    std::atomic<std::uint32_t> taken;
    std::atomic<std::uint32_t> ringDoorbell;
    // The CPU the bus clock runs on, offered to one program at a time: its stream thread, woken
    // there, costs the machine far less than a wake-up that crosses to another CPU. -1: none.
    std::int32_t cpu;
    // The bus clock's FIFO priority while it follows a real-time sound server's periods, which the
    // program's stream thread stays under wherever it runs; 0: the clock's own, far above.
    std::int32_t clockPriority;
    Entry entries[postBoxEntries];
};
static_assert (std::atomic<std::uint32_t>::is_always_lock_free, "the post box is shared between processes");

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
