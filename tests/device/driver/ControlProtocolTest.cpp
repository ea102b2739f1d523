/*
 * Checks the driver's control protocol by sending 128-byte command blocks, addressed by a group
 * and a sub code, and comparing status, byte count and reply contents. Settings travel
 * differently: the block carries only a pointer to a SettingsBlock, which the driver reads or
 * fills. The last test goes past the protocol and drives the stream engine directly to see how two
 * clients' samples are summed.
 */
#include "DriverFixture.h"

#include "device/common/SettingsBlock.h"
#include "device/driver/StreamEngine.h"

using namespace plektra::device;

namespace
{
// A block whose every byte is set, so unchanged fields are visible.
CommandBlock patterned (std::uint32_t group, std::uint32_t sub)
{
    CommandBlock b;
    // The values wrap from 0xFF to 0x00 at i = 96, but all 128 stay distinct, so a byte moved or
    // overwritten shows up.
    for (int i = 0; i < 128; ++i)
        b.bytes[i] = static_cast<std::uint8_t> (0xA0 + i);
    b.setU32 (0, group);
    b.setU32 (4, 0);
    b.setU32 (8, sub);
    return b;
}

// One request and its outcome. `replies` lists just the words the driver writes; when it is empty
// the block must come back as it was sent.
struct Row
{
    std::uint32_t group, sub;
    std::uint32_t status;
    std::vector<std::pair<int, std::uint32_t>> replies;   // offset, u32 value
};
} // namespace

TEST_F (DriverFixture, ControlProtocolRepliesMatchTheTableByteForByte)
{
    const std::vector<Row> rows {
        { 1, 1, 0, { { 12, identitySignatureLow }, { 16, identitySignatureHigh } } },
        { 1, 4, 0, { { 28, 0 } } },
        { 1, 5, 0, {} },
        { 1, 6, 0, { { 44, 2 }, { 48, 2 } } },
        { 1, 7, 0, { { 12, 2 }, { 16, 7 } } },
        { 1, 8, 0xC000000D, {} },
        { 2, 6, 0xC000000D, {} },
        { 2, 9, 0, { { 64, 0 } } },
        { 2, 11, 0, { { 64, 0 } } },
        { 3, 5, 0, { { 40, 128 } } },
        { 3, 6, 0, {} },
        { 3, 11, 0, { { 80, 0 } } },
        { 3, 12, 0xC000000D, {} },
        { 4, 1, 0xC000000D, {} },
        { 5, 1, 0, { { 12, 2100 } } },
        { 5, 3, 0, {} },
        { 5, 5, 0, { { 52, 1 } } },
        { 5, 6, 0, { { 52, 0 } } },
        { 5, 8, 0, { { 52, 0 } } },
        { 5, 10, 0, { { 52, 0 } } },
        { 5, 11, 0, {} },
    };
    // All rows go to the same driver instance, so state left by one row is there for the next.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << "(" << row.group << ", " << row.sub << ")");
        auto b = patterned (row.group, row.sub);
        // Starting from a copy of the request makes the comparison also catch writes outside the
        // listed offsets.
        auto expected = b;
        for (auto [off, v] : row.replies)
            expected.setU32 (off, v);
        std::uint32_t info = 0;
        EXPECT_EQ (send (b, &info), row.status);
        // Refused rows report the full 128 bytes too, unlike a wrong control code, which reports
        // 0.
        EXPECT_EQ (info, 128u);
        EXPECT_EQ (0, std::memcmp (b.bytes, expected.bytes, 128));
    }
}

TEST_F (DriverFixture, OtherControlCodeIsRefusedWithNoInformation)
{
    CommandBlock b = CommandBlock::make (1, 1);
    // Starts nonzero so that the 0 expected below must have been written by the call.
    std::uint32_t info = 99;
    EXPECT_EQ (io.control (handle, 0x2A3BBC, b.bytes, 128, 128, &info), 0xC0000010u);
    EXPECT_EQ (info, 0u);
}

TEST_F (DriverFixture, BufferSizeLimitsFollowTheRate)
{
    struct Case { std::uint32_t rate, size, refuse; std::uint32_t status; };
    // The lower limit is one millisecond of samples rounded up: 44.1 makes 45 at 44100 Hz, and 48
    // at 48000 Hz. The upper limit tested is 1024.
    for (auto c : { Case { 44100, 44, 0, 0xC000000D }, Case { 44100, 45, 0, 0 }, Case { 48000, 47, 0, 0xC000000D },
                    Case { 48000, 48, 0, 0 }, Case { 48000, 1025, 0, 0xC000000D }, Case { 48000, 1024, 1, 0 } })
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, " << c.size);
        // The rate goes first because the size is judged against the rate in force.
        auto r = CommandBlock::make (2, 2);
        r.setU32 (32, c.rate);
        ASSERT_EQ (send (r), 0u);
        auto b = CommandBlock::make (3, 4);
        b.setU32 (40, c.size);
        b.setU32 (44, c.refuse);
        EXPECT_EQ (send (b), c.status);
    }
}

TEST_F (DriverFixture, SettingsRoundTripAndBadValuesAreReplaced)
{
    SettingsBlock s {};
    auto b = CommandBlock::make (3, 1);
    // Offset 16 holds the address of the caller's block, which must stay alive until send()
    // returns.
    b.setU64 (16, reinterpret_cast<std::uint64_t> (&s));
    ASSERT_EQ (send (b), 0u);
    EXPECT_EQ (s.sampleRate, 44100u);
    EXPECT_EQ (s.bufferSize, 128u);
    EXPECT_EQ (s.requestsInFlight, 2u);
    EXPECT_EQ (s.records[2].level, 126u);

    s.requestsInFlight = 11;
    s.sampleRate = 32000;
    s.tail[10] = 0x5A;
    auto w = CommandBlock::make (3, 10);
    w.setU64 (16, reinterpret_cast<std::uint64_t> (&s));
    ASSERT_EQ (send (w), 0u);
    // The write corrects the caller's block in place: 11 comes back as 2 and 32000 as 44100.
    EXPECT_EQ (s.requestsInFlight, 2u);
    EXPECT_EQ (s.sampleRate, 44100u);

    // A second, zeroed block, so the 0x5A can only have come from what the driver stored.
    SettingsBlock back {};
    b.setU64 (16, reinterpret_cast<std::uint64_t> (&back));
    ASSERT_EQ (send (b), 0u);
    EXPECT_EQ (back.tail[10], 0x5A);
}

TEST_F (DriverFixture, ClientMixingSaturates)
{
    using plektra::driver::ChannelRecord;
    // Two clients play the same channel: the streaming client and the GSIF slot.
    static std::int32_t a[2][1024], c[2][1024];
    for (int i = 0; i < 1024; ++i)
    {
        // 0x7FFFFFF0 + 0x100 is 0x800000F0, past the largest 32-bit signed value; without
        // saturation it would wrap to a negative sample.
        a[0][i] = a[1][i] = 0x7FFFFFF0;
        c[0][i] = c[1][i] = 0x100;
    }
    auto& e = engine();
    for (int h = 0; h < 2; ++h)
    {
        // The engine gets raw pointers and the channels are still running when the test body ends,
        // hence the static arrays.
        e.setClientBuffer (plektra::driver::clientStreaming, 0, 0, h, ChannelRecord { a[h], 1, 0 });
        e.setClientBuffer (plektra::driver::clientGsif, 0, 0, h, ChannelRecord { c[h], 1, 0 });
    }
    port->keepOutput (true);
    e.startChannel (plektra::driver::clientStreaming, 0, 0);
    e.startChannel (plektra::driver::clientGsif, 0, 0);
    bus.advance (20);
    auto out = port->output (0);
    // Twenty one-millisecond frames carry about 880 samples at 44.1 kHz. The check also keeps
    // back() from being called on an empty vector.
    ASSERT_GT (out.size(), 300u);
    // 24-bit wire samples: the saturated sum arrives as 0x7FFFFF00.
    EXPECT_EQ (out.back(), 0x7FFFFF00);
}
