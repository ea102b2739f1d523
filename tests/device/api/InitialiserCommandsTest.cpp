// The device initialiser's driver commands, block by block: what each one sends, and what it makes
// of the driver's answer or of a request the driver fails.
#include "device/api/CDeviceConnection.h"
#include "device/common/DeviceProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

namespace
{
using plektra::device::CommandBlock;

// One interface that identifies as the driver's; every other block is kept, and answered (when the
// case lets the driver succeed) by writing "answer" words over the reply fields.
class AnsweringDeviceIo : public plektra::device::DeviceIo
{
public:
    std::vector<std::string> interfaces (const std::string&) override { return { "interface-0" }; }
    Handle open (const std::string&) override { return 7; }
    void close (Handle) override {}
    // Plays the driver for one request. The identity request (1, 1) gets the two signature words
    // and stays out of sent, so sent holds only what a case's own command sends. Any other block
    // is copied into sent before the outcome is decided, which lets the failing pass check the
    // block too. A failed request returns a nonzero code and leaves the buffer as the caller
    // filled it.
    std::uint32_t control (Handle handle, std::uint32_t code, void* buffer, std::uint32_t in, std::uint32_t out,
                           std::uint32_t* information) override
    {
        EXPECT_EQ (handle, 7u);
        EXPECT_EQ (code, plektra::device::controlCode);
        EXPECT_EQ (in, 128u);
        EXPECT_EQ (out, 128u);
        *information = out;
        CommandBlock b;
        std::memcpy (b.bytes, buffer, sizeof b.bytes);
        if (b.group() == 1 && b.sub() == 1)
        {
            b.setU32 (12, plektra::device::identitySignatureLow);
            b.setU32 (16, plektra::device::identitySignatureHigh);
            std::memcpy (buffer, b.bytes, sizeof b.bytes);
            return 0;
        }
        sent.push_back (b);
        if (! succeed)
            return 0xC000000Du;
        // Only the listed offsets change; the rest of the reply still carries the request's own
        // words.
        for (const auto& [offset, word] : answers)
            b.setU32 (offset, word);
        std::memcpy (buffer, b.bytes, sizeof b.bytes);
        return 0;
    }
    bool succeed = true;
    std::map<int, std::uint32_t> answers;
    std::vector<CommandBlock> sent;
};

// Builds an expected block from byte offsets and words. The test compares all 128 bytes, so a
// command that puts an extra nonzero word into its block fails just like one that leaves a listed
// word out.
CommandBlock block (std::uint32_t group, std::uint32_t sub, std::initializer_list<std::pair<int, std::uint32_t>> words)
{
    auto b = CommandBlock::make (group, sub);
    for (const auto& [offset, word] : words)
        b.setU32 (offset, word);
    return b;
}

// Lists the 32-bit words that differ, for the failure message: a 12 found at offset 40 where 11
// was due gives " +40=12 (not 11)". Equal blocks give an empty string.
std::string differences (const CommandBlock& got, const CommandBlock& wanted)
{
    std::string out;
    for (int offset = 0; offset < 128; offset += 4)
        if (got.u32 (offset) != wanted.u32 (offset))
            out += " +" + std::to_string (offset) + "=" + std::to_string (got.u32 (offset)) + " (not " + std::to_string (wanted.u32 (offset)) + ")";
    return out;
}

TEST (InitialiserCommands, EachSendsItsBlockAndReadsItsAnswer)
{
    struct Case
    {
        const char* name;
        CommandBlock sent;
        // Calls the command and gives what it returned and wrote back, in order.
        std::function<std::vector<std::uint64_t> (CDeviceConnection&)> call;
        std::vector<std::uint64_t> answered; // with the driver's answer words
        std::vector<std::uint64_t> refused;  // when the driver fails the request
    };
    // The lambdas below capture these by reference and refill them at the start of the call,
    // because the table runs twice and the first pass leaves the driver's answers in them.
    std::uint32_t pair[2] {}, value = 0, token = 0;
    std::uint64_t address = 0;
    char settings[412] {};
    // Command (3, 10) carries the address of this buffer, not its content: the low half at 16, the
    // high half at 20.
    const auto settingsAddress = reinterpret_cast<std::uint64_t> (settings);
    // An expected answer spells out the offset it was read from: 0xA028 for (1, 4) is the reply
    // word at 28. A plain { 1 } is a success result rather than a reply word. A refused command
    // mostly gives 0, but (2, 4) gives 1.
    const std::vector<Case> cases {
        { "(1, 4)", block (1, 4, { { 40, 11 }, { 24, 12 }, { 32, 13 }, { 36, 14 } }),
          [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { (std::uint64_t) c.identityCommand4 (11, 12, 13, 14) }; },
          { 0xA028 }, { 0 } },
        { "(1, 5)", block (1, 5, { { 40, 1 }, { 24, 2 }, { 28, 3 }, { 32, 4 }, { 36, 5 } }),
          [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { c.identityCommand5 (1, 2, 3, 4, 5) }; }, { 1 }, { 0 } },
        { "(2, 4)", block (2, 4, { { 60, 0x30003 }, { 64, 1 } }),
          [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { (std::uint64_t) c.switchChannelsByMask (0x30003, 1) }; },
          { 0xA064 }, { 1 } },
        { "(2, 6)", block (2, 6, { { 12, 9 }, { 104, 21 }, { 108, 22 }, { 96, 23 } }),
          [&] (CDeviceConnection& c) {
              // 21 and 22 go out at 104 and 108 and 23 at 96, and the answers come back from the
              // same offsets. When the request fails, the three keep what the caller put in.
              pair[0] = 21;
              pair[1] = 22;
              value = 23;
              c.streamingCommand6 (9, pair, &value);
              return std::vector<std::uint64_t> { pair[0], pair[1], value };
          },
          { 0xA104, 0xA108, 0xA096 }, { 21, 22, 23 } },
        { "(2, 8)", block (2, 8, { { 64, 1 } }), [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { c.switchDeviceStreams (1) }; },
          { 1 }, { 0 } },
        { "(2, 11)", block (2, 11, {}), [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { (std::uint64_t) c.streamingCommand11() }; },
          { 0xA064 }, { 0 } },
        { "(3, 3)", block (3, 3, { { 12, 1 }, { 32, 31 }, { 24, 32 } }),
          [&] (CDeviceConnection& c) {
              // The token travels at 32, the low word of the address at 24. A successful reply
              // joins the words at 28 and 24 into the 64-bit address, with 0xA028 above 0xA024.
              token = 31;
              address = 32;
              c.mapStatusAreaToken (1, &token, &address);
              return std::vector<std::uint64_t> { token, address };
          },
          { 0xA032, (0xA028ull << 32) | 0xA024 }, { 31, 32 } },
        { "(3, 6)", block (3, 6, {}), [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { c.settingsCommand6() }; }, { 1 }, { 0 } },
        { "(3, 7)", block (3, 7, { { 48, 1 }, { 52, 2 }, { 56, 3 }, { 60, 4 }, { 64, 5 }, { 68, 6 } }),
          [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { c.settingsCommand7 (1, 2, 3, 4, 5, 6) }; }, { 1 }, { 0 } },
        { "(3, 8) with an event", block (3, 8, { { 72, 0x1234 } }),
          [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { c.setReinitEvent (0x1234) }; }, { 1 }, { 0 } },
        // Withdrawn: nothing in the block but its group and sub-command.
        { "(3, 8) withdrawn", block (3, 8, {}), [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { c.setReinitEvent (0) }; },
          { 1 }, { 0 } },
        { "(3, 9)", block (3, 9, {}), [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { c.settingsCommand9() }; }, { 1 }, { 0 } },
        { "(3, 10)", block (3, 10, { { 16, static_cast<std::uint32_t> (settingsAddress) }, { 20, static_cast<std::uint32_t> (settingsAddress >> 32) } }),
          [&] (CDeviceConnection& c) { return std::vector<std::uint64_t> { c.saveSettingsBlock (settings) }; }, { 1 }, { 0 } },
        { "(3, 11)", block (3, 11, {}), [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { (std::uint64_t) c.queryAnyChannelRunning() }; },
          { 0xA080 }, { 0 } },
        { "(3, 12)", block (3, 12, { { 84, 7 }, { 88, 8 }, { 92, 9 } }),
          [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { (std::uint64_t) c.settingsCommand12 (7, 8, 9) }; }, { 0xA080 }, { 0 } },
        { "(5, 6)", block (5, 6, {}), [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { (std::uint64_t) c.checkPeriod() }; },
          { 0xA052 }, { 0 } },
        { "(5, 10)", block (5, 10, {}), [] (CDeviceConnection& c) { return std::vector<std::uint64_t> { (std::uint64_t) c.readRingState() }; },
          { 0xA052 }, { 0 } },
    };
    // Both passes run the same table with a new device and connection per case, so no driver state
    // carries over from one command to the next.
    for (const bool succeed : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << (succeed ? "" : ", failed by the driver"));
            auto io = std::make_shared<AnsweringDeviceIo>();
            io->succeed = succeed;
            // Writes the offset's decimal digits as hex digits after 0xA: 104 gives 1 * 256 + 0 *
            // 16 + 4 = 0x104, so the word is 0xA104. The reply fields all differ, and a command
            // that reads the wrong offset shows which one it took.
            for (const int offset : { 24, 28, 32, 52, 64, 80, 96, 104, 108 })
                io->answers[offset] = 0xA000u + static_cast<std::uint32_t> (offset / 100 * 256 + offset / 10 % 10 * 16 + offset % 10);
            CDeviceConnection connection (io);
            ASSERT_EQ (connection.connectDriver(), 1);
            connection.selectDevice (0);
            const auto results = c.call (connection);
            // Connecting and selecting leave nothing in sent, so this one block is the command's.
            // It has to be an ASSERT because the next line reads sent[0].
            ASSERT_EQ (io->sent.size(), 1u);
            EXPECT_EQ (std::memcmp (io->sent[0].bytes, c.sent.bytes, 128), 0) << differences (io->sent[0], c.sent);
            EXPECT_EQ (results, succeed ? c.answered : c.refused);
        }
}

// The caller's index comes back whichever way the system numbers the interfaces.
TEST (InitialiserCommands, LogicalIndexUndoesTheSystemsOrder)
{
    class ThreeInterfaces : public AnsweringDeviceIo
    {
    public:
        std::vector<std::string> interfaces (const std::string&) override { return { "a", "b", "c" }; }
    };
    // Of these codes, 102 and 110 reverse the order while 0 and 101 keep it. With 110, logical
    // index 0 becomes current index 2 - 0 = 2; with 101 it stays 0. 101 and 102 sit on the two
    // sides of the boundary.
    for (const int os : { 0, 101, 102, 110 })
    {
        CDeviceConnection connection (std::make_shared<ThreeInterfaces>());
        ASSERT_EQ (connection.connectDriver(), 3);
        connection.setOsCode (os);
        for (int i = 0; i < 3; ++i)
        {
            connection.selectDevice (i);
            EXPECT_EQ (connection.getLogicalIndex(), i) << "system " << os;
            EXPECT_EQ (connection.getCurrentIndex(), os >= 102 ? 2 - i : i) << "system " << os;
        }
        EXPECT_EQ (connection.getDeviceCount(), 3);
    }
}
} // namespace
