/*
 * Plays the part of a GSIF host against the started driver and checks the whole contract between
 * them. The fixture walks the discovery path once: interface link, registry key, the two published
 * numbers, query routine, object. The tests then work through that object's numbered commands,
 * where buffers and the period routine are given before the start, and the stop comes before the
 * buffers are let go. Others take the device or its registration away while the host still holds
 * the object, which must stay alive yet answer with an error. Reference counts and the count of
 * live objects tie set-up and tear-down together.
 */
#include "tests/device/driver/DriverFixture.h"

#include "device/driver/GsifInterface.h"
#include "device/driver/GsifPort.h"
#include "device/driver/StreamEngine.h"
#include "platform/KeyStore.h"
#include "platform/wdm/DeviceInterfaces.h"

#include <cstring>
#include <sys/mman.h>

using namespace plektra;
using namespace plektra::driver;

namespace
{
std::uint32_t rd32 (const std::vector<std::uint8_t>& p, int off)
{
    std::uint32_t v;
    std::memcpy (&v, p.data() + off, 4);
    return v;
}
void wr32 (std::vector<std::uint8_t>& p, int off, std::uint32_t v)
{
    std::memcpy (p.data() + off, &v, 4);
}

platform::KeyStore& machineStore()
{
    return platform::KeyStore::forHive (platform::KeyStore::Hive::localMachine);
}

// The period routine is a plain function, so what it sees is kept in globals; a test that counts
// periods resets the counter or compares it with an earlier reading.
std::atomic<int> periods { 0 };
std::atomic<std::uint32_t> lastPosition { 0 };
std::atomic<void*> lastContext { nullptr };
void hostPeriod (std::uint32_t position, void* context)
{
    lastPosition = position;
    lastContext = context;
    ++periods;
}

// Host buffers at addresses that fit the buffer record's 32-bit fields.
struct LowBuffer
{
    // n counts 32-bit samples, so a buffer of two halves of B samples is made with 2 * B.
    // MAP_32BIT keeps the mapping low enough for address() to lose nothing in its cast; a failed
    // mapping leaves data null, which the tests check before use.
    explicit LowBuffer (std::size_t n) : bytes (n * 4)
    {
        void* p = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        data = p == MAP_FAILED ? nullptr : static_cast<std::int32_t*> (p);
    }
    ~LowBuffer() { free(); }
    // Clearing the pointer makes a second call harmless, so the destructor may follow an explicit
    // free().
    void free()
    {
        if (data != nullptr)
            ::munmap (data, bytes);
        data = nullptr;
    }
    std::uint32_t address() const { return static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (data)); }
    std::size_t bytes;
    std::int32_t* data = nullptr;
};
} // namespace

// A GSIF host: finds the enabled interface of the GSIF class, reads the two published values from
// the interface's key, calls the query routine and takes the object by the GSIF identifier.
struct GsifHost : DriverFixture
{
    std::string link;
    std::uint32_t callback = 0, extension = 0;
    GsifInterface* gsif = nullptr;
    int objectsBefore = 0;

    void SetUp() override
    {
        // Counted before the driver starts, because starting the device already creates a
        // registered object.
        objectsBefore = GsifRegistry::liveObjects();
        DriverFixture::SetUp();
        auto links = wdm::DeviceInterfaces::system().enabledLinks (device::gsifInterfaceClassGuid);
        ASSERT_EQ (links.size(), 1u);
        link = links[0];
        const auto key = GsifPort::interfaceKeyPath (link);
        // A missing value becomes 0, which names no routine, so the null check below catches an
        // interface that was not published. The first number picks the routine; the second is
        // handed to that routine to pick the object.
        callback = machineStore().getDword (key, gsifCallbackValueName).value_or (0);
        extension = machineStore().getDword (key, gsifExtensionValueName).value_or (0);
        auto routine = gsifQueryRoutineFor (callback);
        ASSERT_NE (routine, nullptr);
        GsifQueryRecord q {};
        ASSERT_EQ (routine (&q, extension), 0u);
        EXPECT_STREQ (q.driverFile, "Plekdrv.sys");
        EXPECT_EQ (q.value, 0u);
        ASSERT_NE (q.object, nullptr);
        void* p = nullptr;
        // This query takes the reference that TearDown gives back.
        ASSERT_EQ (q.object->queryInterface (gsifInterfaceId, &p), 0u);
        ASSERT_EQ (p, q.object);
        gsif = static_cast<GsifInterface*> (p);
    }
    // The host's reference goes first and the driver's own goes with the driver, so the count must
    // return to where it stood before set-up. A leaked reference in any test shows up here.
    void TearDown() override
    {
        if (gsif != nullptr)
            gsif->release();
        DriverFixture::TearDown();
        EXPECT_EQ (GsifRegistry::liveObjects(), objectsBefore);
    }
    std::uint32_t bufferSize() { return status().bufferSize; }
};

TEST_F (GsifHost, TheObjectAnswersItsTwoIdentifiersAndNothingElse)
{
    // Creation holds one reference and the host's query a second.
    EXPECT_EQ (gsif->addRef(), 3u);
    EXPECT_EQ (gsif->release(), 2u);

    // Both identifiers lead to the same object and share one count: from 2, this query makes 3 and
    // the one back through the inner pointer makes 4, so the two releases answer 3 and then 2.
    void* unknown = nullptr;
    ASSERT_EQ (gsif->queryInterface (unknownInterfaceId, &unknown), 0u);
    ASSERT_NE (unknown, nullptr);
    auto* inner = static_cast<GsifUnknown*> (unknown);
    void* again = nullptr;
    ASSERT_EQ (inner->queryInterface (gsifInterfaceId, &again), 0u);
    EXPECT_EQ (again, gsif);
    EXPECT_EQ (inner->release(), 3u);
    EXPECT_EQ (gsif->release(), 2u);

    for (const char* other : { "{24186016-6708-4D1F-8460-07055C251AAF}", "{1A1DD540-0BD5-11D5-9A47-00E029095C67}", "", "garbage" })
    {
        // The pointer starts as a non-null marker, so finding null proves that a refused query
        // clears it and doesn't merely leave it alone.
        void* none = reinterpret_cast<void*> (0x1);
        EXPECT_EQ (gsif->queryInterface (other, &none), gsifStatusInvalidParameter) << other;
        EXPECT_EQ (none, nullptr) << other;
    }
    void* none = reinterpret_cast<void*> (0x1);
    EXPECT_EQ (gsif->queryInterface (nullptr, &none), gsifStatusInvalidParameter);
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (gsif->queryInterface (gsifInterfaceId, nullptr), gsifStatusInvalidParameter);
    // The refused queries took no reference.
    EXPECT_EQ (gsif->addRef(), 3u);
    EXPECT_EQ (gsif->release(), 2u);
}

TEST_F (GsifHost, PublishedNumbersOutsideTheTableNameNothing)
{
    // The extension number is tried as a callback number too: the two kinds must not be
    // interchangeable.
    for (std::uint32_t v : { 0u, 2u, 0xFFFFFFFFu, extension })
        EXPECT_EQ (gsifQueryRoutineFor (v), nullptr) << v;
    auto routine = gsifQueryRoutineFor (callback);
    const std::uint32_t slot = extension & 0xFF;
    // The low byte of the extension is a slot and the bits above it must match as well. Were the
    // extension 0x501, the list would try 0x401 (right slot, wrong upper part), 0x5FF, 0x502 and
    // 0x511 (right upper part, wrong slots).
    for (std::uint32_t v : { 0u, 0xFFFFFFFFu, extension ^ 0x100u, (extension & ~0xFFu) | 0xFFu, (extension & ~0xFFu) | (slot + 1),
                             (extension & ~0xFFu) | 17u, 0x100u })
    {
        GsifQueryRecord q {};
        // A refused call must leave the record as it was, so it is filled with a pattern first.
        // The comparison casts to an unsigned byte because plain char may be signed.
        std::memset (&q, 0xAB, sizeof q);
        EXPECT_EQ (routine (&q, v), gsifStatusInvalidParameter) << std::hex << v;
        EXPECT_EQ (static_cast<std::uint8_t> (q.driverFile[0]), 0xABu) << std::hex << v;
    }
    EXPECT_EQ (routine (nullptr, extension), gsifStatusInvalidParameter);

    // A port index names a registered device, index 0 first; any other answers the error and
    // leaves the record alone.
    for (std::uint32_t index : { 1u, 15u, 16u, 255u, 0x80000000u, 0xFFFFFFFFu })
    {
        std::vector<std::uint8_t> p (868, 0xEE);
        EXPECT_EQ (gsif->command (0x1001, index, p.data()), gsifStatusInvalidParameter) << index;
        EXPECT_EQ (p[0], 0xEE) << index;
    }
}

TEST_F (GsifHost, EveryCommandAnswersAsTheTableGives)
{
    const auto B = bufferSize();
    // One row per command: the expected answer, the words it must write, and where its writing
    // must end. An untouchedFrom of 0 says that the command writes nothing at all.
    struct Case
    {
        const char* name;
        std::uint32_t command;
        std::size_t bytes;
        std::uint32_t answer;
        std::vector<std::pair<int, std::uint32_t>> words;   // offset, value
        int untouchedFrom;                                   // first byte left alone, -1 none
    };
    // Words expected to be 0xEEEEEEEE are gaps inside the written range that the command must
    // skip. B * 8 is the size in bytes of a channel's two halves of B 32-bit samples, 4096 for a B
    // of 512.
    const std::vector<Case> cases = {
        { "0x1000", 0x1000, 64, 0, { { 16, 0x20000 }, { 12, 0xEEEEEEEE }, { 20, 0xEEEEEEEE } }, 20 },
        { "0x1001 device information", 0x1001, 1024, 0,
          { { 0x40, 2 }, { 0x44, 2 }, { 0x48, 2 }, { 0x4C, 1024 }, { 0x50, 2 }, { 0x54, 0 }, { 0x58, 0 }, { 0x5C, 0 }, { 0x258, B * 8 }, { 0x25C, B * 8 } },
          868 },
        { "0x1007 position while stopped", 0x1007, 64, 0, {}, 0 },
        { "0x100A buffer size", 0x100A, 64, 0, { { 4, B }, { 0, 0xEEEEEEEE }, { 8, 0xEEEEEEEE } }, 8 },
        { "0x1013", 0x1013, 256, 0, { { 0, 0 }, { 140, 0 } }, 144 },
        { "0x1006 outside the table", 0x1006, 64, 0, {}, 0 },
        { "0x1008 outside the table", 0x1008, 64, 0, {}, 0 },
        { "0x1014 outside the table", 0x1014, 64, 0, {}, 0 },
        { "0 outside the table", 0, 64, 0, {}, 0 },
        { "0xFFFFFFFF outside the table", 0xFFFFFFFF, 64, 0, {}, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::uint8_t> p (c.bytes, 0xEE);
        EXPECT_EQ (gsif->command (c.command, 0, p.data()), c.answer);
        for (auto [offset, value] : c.words)
            EXPECT_EQ (rd32 (p, offset), value) << "at +" << std::hex << offset;
        if (c.untouchedFrom >= 0)
        {
            for (std::size_t i = static_cast<std::size_t> (c.untouchedFrom); i < p.size(); ++i)
                ASSERT_EQ (p[i], 0xEE) << "byte " << i;
        }
        if (c.command == 0x1001)
        {
            EXPECT_EQ (std::string (reinterpret_cast<const char*> (p.data())), "Plektra - GSIF 1");
            // The name takes 16 characters and its terminator is byte 16, so the rest of the
            // 64-byte field, from 17 on, must be zeroed and not left with the caller's bytes.
            for (int i = 17; i < 0x40; ++i)
                ASSERT_EQ (p[static_cast<std::size_t> (i)], 0) << "byte " << i;
        }
    }
    // None of the commands in the table may start the stream as a side effect.
    EXPECT_FALSE (engine().clientRunning (clientGsif));
}

TEST_F (GsifHost, APortNamesItsBuffersRunsWithItsRoutineStopsAndLetsThemGo)
{
    const auto B = bufferSize();
    // The routine and its context go in as integers before the start; the context must come back
    // unchanged with each period.
    gsif->storeValues (5, reinterpret_cast<std::uint64_t> (&hostPeriod), 0x5A5A);

    // One output channel and one input channel; a second output and inputs the device lacks are
    // enabled too and must be passed over.
    LowBuffer out (2 * B), in (2 * B), spare (2 * B);
    ASSERT_NE (out.data, nullptr);
    ASSERT_NE (in.data, nullptr);
    for (std::uint32_t i = 0; i < 2 * B; ++i)
        out.data[i] = 0x4400;
    // The record holds four tables of 64 words: output enables at 0, output addresses at 0x100,
    // input enables at 0x200 and input addresses at 0x300. The total size in bytes follows at
    // 0x400. Channel 63 of the inputs therefore uses the last words of its tables, 0x2FC and
    // 0x3FC.
    std::vector<std::uint8_t> record (1032, 0);
    wr32 (record, 0, 1);
    wr32 (record, 0x100, out.address());
    wr32 (record, 4 * 5, 1);
    wr32 (record, 0x100 + 4 * 5, spare.address());
    wr32 (record, 0x200, 1);
    wr32 (record, 0x300, in.address());
    wr32 (record, 0x200 + 4 * 63, 1);
    wr32 (record, 0x300 + 4 * 63, spare.address());
    wr32 (record, 0x400, 2 * B * 4);
    gsif->command (0x1002, 0, record.data());
    port->keepOutput (true);

    std::vector<std::uint8_t> p (64, 0);
    EXPECT_EQ (gsif->command (0x1007, 0, p.data()), 0u);
    periods = 0;
    EXPECT_EQ (gsif->command (0x1004, 0, p.data()), 0u);
    EXPECT_TRUE (engine().clientRunning (clientGsif));
    bus.advance (60);
    EXPECT_GT (periods.load(), 0);
    EXPECT_EQ (lastContext.load(), reinterpret_cast<void*> (0x5A5A));
    // A position is the byte offset of a half plus 32: with a B of 512, either 32 or 2080. Taking
    // off the 32 must leave a multiple of the half's size.
    EXPECT_EQ ((lastPosition.load() - 32) % (B * 4), 0u);
    const auto position = gsif->command (0x1007, 0, p.data());
    EXPECT_TRUE (position == 32 || position == B * 4 + 32) << position;
    const auto played = port->output (0);
    EXPECT_NE (std::find (played.begin(), played.end(), 0x4400), played.end());

    EXPECT_EQ (gsif->command (0x1005, 0, p.data()), 0u);
    EXPECT_FALSE (engine().clientRunning (clientGsif));
    // Read after the stop, so that any later period would raise the count.
    const int after = periods.load();
    bus.advance (30);
    EXPECT_EQ (periods.load(), after);
    EXPECT_EQ (gsif->command (0x1007, 0, p.data()), 0u);
    EXPECT_EQ (gsif->command (0x1003, 0, p.data()), 0u);
}

TEST_F (GsifHost, WithdrawalStopsTheHostAndItsHeldObjectReachesNoDevice)
{
    const auto B = bufferSize();
    gsif->storeValues (0, reinterpret_cast<std::uint64_t> (&hostPeriod), 0);
    // Held by pointer so that the test can unmap it midway; the one buffer serves output and input
    // alike.
    auto out = std::make_unique<LowBuffer> (2 * B);
    ASSERT_NE (out->data, nullptr);
    std::vector<std::uint8_t> record (1032, 0);
    wr32 (record, 0, 1);
    wr32 (record, 0x100, out->address());
    wr32 (record, 0x200, 1);
    wr32 (record, 0x300, out->address());
    wr32 (record, 0x400, 2 * B * 4);
    gsif->command (0x1002, 0, record.data());
    gsif->command (0x1004, 0, record.data());
    bus.advance (20);

    auto withdraw = device::CommandBlock::make (1, 3);
    ASSERT_EQ (send (withdraw), wdm::STATUS_SUCCESS);
    EXPECT_FALSE (engine().clientRunning (clientGsif));
    const auto key = GsifPort::interfaceKeyPath (link);
    // Withdrawal sets the two values to 0 but keeps them in the key, whereas removal of the device
    // deletes the key itself.
    EXPECT_EQ (machineStore().getDword (key, gsifCallbackValueName), 0u);
    EXPECT_EQ (machineStore().getDword (key, gsifExtensionValueName), 0u);
    EXPECT_TRUE (wdm::DeviceInterfaces::system().enabledLinks (device::gsifInterfaceClassGuid).empty());
    GsifQueryRecord q {};
    EXPECT_EQ (gsifQueryRoutineFor (callback) (&q, extension), gsifStatusInvalidParameter);

    // The host may free its buffers now: no period reaches them.
    out.reset();
    const int after = periods.load();
    bus.advance (30);
    EXPECT_EQ (periods.load(), after);

    // The object the host still holds lives on but reaches no device.
    EXPECT_EQ (GsifRegistry::liveObjects(), objectsBefore + 1);
    std::vector<std::uint8_t> p (868, 0xEE);
    EXPECT_EQ (gsif->command (0x1001, 0, p.data()), gsifStatusInvalidParameter);
    EXPECT_EQ (p[0], 0xEE);
    // There is nothing to compare here: the call only has to return although no device stands
    // behind the object.
    gsif->storeValues (1, 2, 3);

    // A new registration carries the sender's value and a new number.
    auto reg = device::CommandBlock::make (1, 2);
    // The word at offset 20 of the registration is what the query record later reports as its
    // value.
    reg.setU32 (20, 9);
    ASSERT_EQ (send (reg), wdm::STATUS_SUCCESS);
    const auto fresh = machineStore().getDword (key, gsifExtensionValueName).value_or (0);
    EXPECT_NE (fresh, 0u);
    EXPECT_NE (fresh, extension);
    // The callback number still names the same routine; only the extension changes, so the numbers
    // of the earlier registration stay dead.
    ASSERT_EQ (gsifQueryRoutineFor (callback) (&q, fresh), 0u);
    EXPECT_EQ (q.value, 9u);
    EXPECT_NE (q.object, gsif);
    // A second registration while registered changes nothing.
    reg.setU32 (20, 11);
    // The command succeeds, but the extension stays the same: to change the value, a sender has to
    // withdraw first.
    ASSERT_EQ (send (reg), wdm::STATUS_SUCCESS);
    EXPECT_EQ (machineStore().getDword (key, gsifExtensionValueName), fresh);
}

TEST_F (GsifHost, TheDeviceGoingRemovesTheInterfaceAndItsValues)
{
    const auto key = GsifPort::interfaceKeyPath (link);
    ASSERT_TRUE (machineStore().keyExists (key));
    bus.detach (busPort);
    EXPECT_FALSE (machineStore().keyExists (key));
    EXPECT_TRUE (wdm::DeviceInterfaces::system().enabledLinks (device::gsifInterfaceClassGuid).empty());
    GsifQueryRecord q {};
    EXPECT_EQ (gsifQueryRoutineFor (callback) (&q, extension), gsifStatusInvalidParameter);
    std::vector<std::uint8_t> p (64, 0xEE);
    // The object was obtained before the detach and is still referenced, so calling it is valid;
    // it must refuse and leave the buffer alone.
    EXPECT_EQ (gsif->command (0x100A, 0, p.data()), gsifStatusInvalidParameter);
    EXPECT_EQ (p[4], 0xEE);

    // A device that arrives again is offered afresh.
    busPort = bus.attach (device);
    // Exactly one link: the earlier arrival must leave none behind.
    EXPECT_EQ (wdm::DeviceInterfaces::system().enabledLinks (device::gsifInterfaceClassGuid).size(), 1u);
}
