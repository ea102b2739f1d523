/*
 * Drives the stream engine as its kernel-mode clients do. The fixture queries the child device for
 * a record and sends every command through the routine and device state found in it, with a small
 * parameter block that carries both arguments and answers. Streams follow one order: buffers are
 * set, the stream is started, the bus is advanced so that periods pass, and the stream is stopped.
 * The last test drives the GSIF port directly, without its published object, and shares the same
 * engine, fixture and sound port.
 */
#include "tests/device/driver/DriverFixture.h"

#include "device/driver/KernelClientInterface.h"
#include "device/driver/StreamEngine.h"
#include "platform/wdm/Irp.h"

#include <cstring>
#include <sys/mman.h>

using namespace plektra;
using namespace plektra::driver;

namespace
{
// Commands find their fields by byte offset in this block. Copying with memcpy avoids any demand
// on alignment, and the zeroed start means that unset fields are passed as 0.
struct Params
{
    std::uint8_t bytes[64] {};
    void u32 (int off, std::uint32_t v) { std::memcpy (bytes + off, &v, 4); }
    void u64 (int off, std::uint64_t v) { std::memcpy (bytes + off, &v, 8); }
    std::uint32_t u32 (int off) const
    {
        std::uint32_t v;
        std::memcpy (&v, bytes + off, 4);
        return v;
    }
};

// Indexed by the first two arguments of the notification, which repeat the words given at offsets
// 0 and 8 of its registration; a test must keep them below 2 and 16.
std::atomic<int> calls[2][16];
void notified (std::uint32_t a, std::uint32_t c, void*)
{
    ++calls[a][c];
}
} // namespace

// A kernel-mode audio driver on the child device, holding the interface record it queried.
struct KernelClient : DriverFixture
{
    KernelClientRecord record {};

    void SetUp() override
    {
        DriverFixture::SetUp();
        // The counters are global and would otherwise carry over from the test before.
        for (auto& row : calls)
            for (auto& c : row)
                c = 0;
        auto* fdo = pnp->devices().at (0);
        wdm::Irp irp;
        irp.major = wdm::IrpMajor::pnp;
        irp.minor = wdm::pnp::queryInterface;
        irp.interfaceType = kernelClientInterfaceGuid;
        irp.interfaceVersion = 1;
        irp.interfaceSize = sizeof record;
        irp.interfaceRecord = &record;
        // Success also takes one reference on the device, which the tests count on.
        ASSERT_EQ (wdm::callDriver (*fdo->child(), irp), wdm::STATUS_SUCCESS);
    }
    void run (std::uint32_t command, Params& p) { record.command (record.deviceState, command, p.bytes); }
    // Sends command 2. The distance is in bytes from the first half of the buffer to the second,
    // while the step is in samples from one frame to the next: interleaved stereo with 512 frames
    // a half has a distance of 4096 and a step of 2.
    void setBuffers (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t n, void* address, std::uint32_t distance, std::uint32_t step)
    {
        Params p;
        p.u32 (0, a), p.u32 (4, b), p.u32 (8, c), p.u32 (12, n);
        p.u64 (16, reinterpret_cast<std::uint64_t> (address));
        p.u32 (24, distance), p.u32 (28, step);
        run (2, p);
    }
    // Command 3 starts and command 4 stops; both take the same four words that named the buffers.
    void startStop (std::uint32_t command, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t n)
    {
        Params p;
        p.u32 (0, a), p.u32 (4, b), p.u32 (8, c), p.u32 (12, n);
        run (command, p);
    }
};

TEST_F (KernelClient, TheQueriedRecordHoldsTheCommandRoutineAndAReference)
{
    EXPECT_EQ (record.size, 56);
    EXPECT_EQ (record.version, 1);
    EXPECT_EQ (record.instance, 1u);
    auto* fdo = pnp->devices().at (0);
    EXPECT_EQ (record.deviceState, fdo->deviceState());
    EXPECT_EQ (fdo->interfaceReferences.load(), 1);
    // The pair must balance: the count returns to the 1 that the query itself took.
    record.reference (record.context);
    record.dereference (record.context);
    EXPECT_EQ (fdo->interfaceReferences.load(), 1);
    // Another interface type is not answered.
    KernelClientRecord other {};
    wdm::Irp irp;
    irp.major = wdm::IrpMajor::pnp;
    irp.minor = wdm::pnp::queryInterface;
    irp.interfaceType = "{00000000-0000-0000-0000-000000000001}";
    irp.interfaceVersion = 1;
    irp.interfaceSize = sizeof other;
    irp.interfaceRecord = &other;
    EXPECT_NE (wdm::callDriver (*fdo->child(), irp), wdm::STATUS_SUCCESS);
    EXPECT_EQ (other.command, nullptr);
}

TEST_F (KernelClient, FixedAnswersAndRateQueries)
{
    const struct
    {
        std::uint32_t command;
        int offset;
        std::uint32_t expected;
    } answers[] = { { 9, 4, 1 }, { 10, 4, 0xFFFF }, { 12, 0, status().bufferSize }, { 18, 8, 0 }, { 19, 0, 2 }, { 19, 4, 2 }, { 20, 0, 32 }, { 20, 4, 32 } };
    for (const auto& a : answers)
    {
        SCOPED_TRACE (a.command);
        Params p;
        // The marker makes sure that an expected 0 was written by the command and was not simply
        // there already.
        p.u32 (a.offset, 0xDEAD);
        run (a.command, p);
        EXPECT_EQ (p.u32 (a.offset), a.expected);
    }
    // The asked rate goes in at offset 4 and the client's own value at 12; the result comes back
    // at 20, where the 5 must turn into 0.
    Params rate;
    rate.u32 (4, 48000);
    rate.u32 (12, 77);
    rate.u32 (20, 5);
    run (5, rate);
    EXPECT_EQ (rate.u32 (20), 0u);
    EXPECT_EQ (device::loadStatus (status().clientValue), 77u);
    EXPECT_EQ (engine().sampleRate(), 48000u);
    Params query;
    query.u32 (0, 96000);
    run (6, query);
    EXPECT_EQ (query.u32 (4), 96000u);   // nothing runs: the asked rate is possible
    // Two halves of 512 stereo frames come to 8192 bytes, so the second half starts 4096 bytes in.
    std::int32_t buffer[2 * 2 * 512] {};
    setBuffers (0, 0, 0, 2, buffer, sizeof buffer / 2, 2);
    startStop (3, 0, 0, 0, 2);
    run (6, query);
    EXPECT_EQ (query.u32 (4), 48000u);   // a stream runs at 48000
    startStop (4, 0, 0, 0, 2);
}

TEST_F (KernelClient, AStereoPairPlaysItsInterleavedBufferAndANullContextIsNeverCalled)
{
    port->keepOutput (true);
    Params reg;
    reg.u32 (0, 0), reg.u32 (4, 0), reg.u32 (8, 0);
    reg.u64 (16, reinterpret_cast<std::uint64_t> (&notified));
    reg.u64 (24, 0);   // null context: disabled
    run (0, reg);
    // The same registration for index 4 but with a context. It is the counter-check: its calls
    // prove that notifications ran, so the zero count for index 0 is due to the null context
    // alone. The value 1 is never followed as a pointer, since the routine ignores it.
    Params reg4 = reg;
    reg4.u32 (8, 4);
    reg4.u64 (24, 1);
    run (0, reg4);
    const int B = static_cast<int> (status().bufferSize);
    std::vector<std::int32_t> buffer (2 * 2 * static_cast<std::size_t> (B));
    for (int i = 0; i < B; ++i)
        for (int h = 0; h < 2; ++h)
        {
            // Each half gets its own level, so the output shows whether both were played. With a B
            // of 512, frame 3 of the second half lands at 1030 for the left channel and 1031 for
            // the right.
            buffer[static_cast<std::size_t> (h * 2 * B + 2 * i)] = 0x100000 * (h + 1);       // left
            buffer[static_cast<std::size_t> (h * 2 * B + 2 * i + 1)] = -0x100000 * (h + 1);  // right
        }
    setBuffers (0, 0, 0, 2, buffer.data(), static_cast<std::uint32_t> (2 * B * 4), 2);
    startStop (3, 0, 0, 0, 2);
    bus.advance (100);
    startStop (4, 0, 0, 0, 2);
    const auto left = port->output (0), right = port->output (1);
    EXPECT_NE (std::find (left.begin(), left.end(), 0x100000), left.end());
    EXPECT_NE (std::find (left.begin(), left.end(), 0x200000), left.end());
    EXPECT_NE (std::find (right.begin(), right.end(), -0x200000), right.end());
    EXPECT_EQ (calls[0][0].load(), 0);
    EXPECT_GT (calls[0][4].load(), 0);
}

TEST_F (KernelClient, TheMultichannelStreamKeepsDeviceChannelsZeroAndOneAndPublishesItsBuffer)
{
    std::vector<std::int32_t> buffer (6 * 2 * 512);
    setBuffers (1, 4, 4, 6, buffer.data(), 6 * 512 * 4, 6);
    // Setting the buffers of this stream already raises the flag, before any start; the stop
    // clears it again.
    EXPECT_EQ (device::loadStatus (status().clientFlag), 1u);
    port->setGenerator ([] (std::uint64_t, int c) { return c == 0 ? 0x111100 : 0x222200; });
    startStop (3, 1, 4, 4, 6);
    EXPECT_TRUE (engine().clientRunning (clientKernel1));
    bus.advance (100);
    // Stream channels 0 and 1 are device channels 0 and 1; 2..5 map to device channels the
    // interface lacks and stay untouched. (Stopping clears the buffers, so look before.)
    EXPECT_NE (std::find (buffer.begin(), buffer.end(), 0x111100), buffer.end());
    // Sample 1 is channel 1 in the first frame of the first half, and 6 * 512 + 1 the same place
    // in the second. Either half will do.
    EXPECT_TRUE (buffer[1] == 0x222200 || buffer[6 * 512 + 1] == 0x222200);
    bool others = false;
    // In six-channel frames the remainder is the stream channel, so 2 and above picks the four
    // without a device channel.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        others = others || (i % 6 >= 2 && buffer[i] != 0);
    EXPECT_FALSE (others);
    startStop (4, 1, 4, 4, 6);
    EXPECT_EQ (device::loadStatus (status().clientFlag), 0u);
}

TEST_F (KernelClient, AStateOfAnEarlierStartIsRefused)
{
    // Kept from before the stop, to be handed in afterwards as a client with an old record would
    // do.
    auto* stale = record.deviceState;
    auto* fdo = pnp->devices().at (0);
    for (auto minor : { wdm::pnp::queryStop, wdm::pnp::stop })
    {
        wdm::Irp irp;
        irp.major = wdm::IrpMajor::pnp;
        irp.minor = minor;
        record.dereference (record.context);   // the client lets go first, or stop is refused
        wdm::callDriver (fdo->deviceObject(), irp);
    }
    ASSERT_EQ (fdo->deviceState(), nullptr);
    Params p;
    p.u32 (0, 0xDEAD);
    record.command (stale, 19, p.bytes);   // must not touch freed memory
    // With a live state, command 19 writes 2 at this offset, so the surviving marker shows that
    // the command was turned away.
    EXPECT_EQ (p.u32 (0), 0xDEADu);
}

namespace
{
std::atomic<int> gsifPeriods { 0 };
std::atomic<std::uint32_t> gsifPosition { 0 };
void gsifPeriod (std::uint32_t position, void*)
{
    gsifPosition = position;
    ++gsifPeriods;
}
} // namespace

TEST_F (DriverFixture, GsifHostNamesBuffersStartsWithItsRoutineAndStopsIt)
{
    auto& gsif = pnp->devices().at (0)->gsif();
    // The started device offers the port already; a sender's own registration replaces it.
    EXPECT_TRUE (gsif.isRegistered());
    // The offer made at start has to be dropped first, because a registration made while one
    // stands changes nothing and the 7 would not be taken.
    auto drop = device::CommandBlock::make (1, 3);
    ASSERT_EQ (send (drop), wdm::STATUS_SUCCESS);
    EXPECT_FALSE (gsif.isRegistered());
    auto reg = device::CommandBlock::make (1, 2);
    reg.setU32 (20, 7);
    ASSERT_EQ (send (reg), wdm::STATUS_SUCCESS);
    EXPECT_TRUE (gsif.isRegistered());
    EXPECT_EQ (gsif.hostValue(), 7u);
    std::vector<std::uint8_t> info (868, 0xEE);
    gsif.command (0x1001, 0, info.data());
    EXPECT_STREQ (reinterpret_cast<const char*> (info.data()), "Plektra - GSIF 1");
    std::uint32_t v;
    std::memcpy (&v, info.data() + 0x48, 4);
    EXPECT_EQ (v, 2u);   // 44100
    std::memcpy (&v, info.data() + 0x258, 4);
    // Two halves of B samples, 4 bytes each.
    EXPECT_EQ (v, status().bufferSize * 8);
    std::memcpy (&v, info.data() + 0x58, 4);
    EXPECT_EQ (v, 0u);

    // One output channel whose two halves sit in a low buffer (the record's address fields are
    // 32 bits wide).
    port->keepOutput (true);
    const auto B = status().bufferSize;
    // MAP_FIXED_NOREPLACE never displaces an existing mapping. It fails instead, and a kernel that
    // doesn't know the flag may pick another address, so both outcomes are checked and the test is
    // skipped when no low address is to be had.
    auto* buffer = static_cast<std::int32_t*> (::mmap (reinterpret_cast<void*> (0x10000000), 2 * B * 4, PROT_READ | PROT_WRITE,
                                                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0));
    if (buffer == MAP_FAILED || reinterpret_cast<std::uintptr_t> (buffer) > 0xFFFFFFFFu)
        GTEST_SKIP() << "no low address for a 32-bit buffer field";
    for (std::uint32_t i = 0; i < 2 * B; ++i)
        buffer[i] = 0x4400;
    std::vector<std::uint8_t> record (1032, 0);
    const std::uint32_t enable = 1, address = static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (buffer)), total = 2 * B * 4;
    std::memcpy (record.data() + 0, &enable, 4);
    std::memcpy (record.data() + 0x100, &address, 4);
    std::memcpy (record.data() + 0x400, &total, 4);
    gsif.command (0x1002, 0, record.data());
    gsif.storeValues (0, gsifPeriod, nullptr);
    // Naming buffers and a routine doesn't start anything: the position stays 0 until command
    // 0x1004.
    EXPECT_EQ (gsif.command (0x1007, 0, record.data()), 0u);   // not started
    gsif.command (0x1004, 0, record.data());
    bus.advance (60);
    EXPECT_GT (gsifPeriods.load(), 0);
    EXPECT_EQ ((gsifPosition.load() - 32) % (B * 4), 0u);
    const auto position = gsif.command (0x1007, 0, record.data());
    EXPECT_TRUE (position == 32 || position == B * 4 + 32);
    const auto played = port->output (0);
    EXPECT_NE (std::find (played.begin(), played.end(), 0x4400), played.end());
    gsif.command (0x1005, 0, record.data());
    const int after = gsifPeriods.load();
    bus.advance (30);
    EXPECT_EQ (gsifPeriods.load(), after);
    EXPECT_FALSE (engine().clientRunning (clientGsif));
    // The order matters: the stream is stopped, the port lets go of the buffers, and only then is
    // the memory unmapped, as a running period would still reach into it.
    gsif.command (0x1003, 0, record.data());
    ::munmap (buffer, 2 * B * 4);
    auto withdraw = device::CommandBlock::make (1, 3);
    send (withdraw);
    EXPECT_FALSE (gsif.isRegistered());
}
