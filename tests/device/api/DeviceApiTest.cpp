/*
 * Checks what the device library's functions and classes return, and what state they leave behind,
 * against a simulated interface or against no device at all. The tests based on the fixture reach
 * a driver in the same process through the DeviceIo it installs, then compare results with the
 * driver's status area or with the recorded requests. The classes report errors with codes of
 * their own, while the free functions return 0, 1 or -1. Only the test with its own engine
 * advances the bus; the others look at calls and states, not at audio.
 */
#include "ApiFixture.h"

#include "device/api/AudioQSR.h"
#include "device/api/CDeviceConnection.h"
#include "device/api/CQsr.h"
#include "device/api/StatusFunctions.h"
#include "device/api/nivoStr.h"

#include <algorithm>
#include <atomic>

using plektra::device::DeviceIo;
using plektra::device::HidAccess;

namespace
{
void silentCallback (void*, void*, int) {}

// Looks for a request by its group and sub code. The recorder notes a request before the driver
// answers, so a refused one counts as well, and so does anything sent since the last clear().
bool sentAny (const std::vector<std::pair<std::uint32_t, std::uint32_t>>& cmds, std::uint32_t g, std::uint32_t s)
{
    return std::find (cmds.begin(), cmds.end(), std::make_pair (g, s)) != cmds.end();
}
} // namespace

TEST (DeviceApiWithoutDevice, EveryEntryReportsNoDevice)
{
    // This test has no fixture, so it installs the channel itself and must reset it at the end, or
    // later tests in the process would inherit it.
    DeviceIo::setCurrent (std::make_shared<plektra::device::NoDeviceIo>());
    AudioQSR qsr;
    EXPECT_EQ (qsr.openDevice (reinterpret_cast<void*> (1)), 128);
    EXPECT_EQ (qsr.getLastError(), 128);
    EXPECT_EQ (qsr.closeDevice(), 128);
    EXPECT_EQ (qsr.start(), 128);
    Status_Samplerate r;
    Status_Latency l;
    Status_Internal_IrpNumber n;
    unsigned long major = 0, minor = 0;
    EXPECT_EQ (GetSamplerate (&r), -1);
    EXPECT_EQ (SetSamplerate (Status_Samplerate_48000), -1);
    EXPECT_EQ (GetLatencySamples (&l), -1);
    // The missing device is reported ahead of the value: 99 gives -1 here, while with a device
    // present an unsupported 16 gives 1.
    EXPECT_EQ (SetLatencySamples (static_cast<Status_Latency> (99)), -1);
    EXPECT_EQ (GetInternalIrpNumber (&n), -1);
    EXPECT_EQ (SetInternalIrpNumber (Status_Internal_IrpNumber_2), -1);
    EXPECT_EQ (GetDrvVersion (&major, &minor), -1);
    DeviceIo::setCurrent (nullptr);
}

TEST_F (ApiFixture, StatusFunctionsSetAndReadBack)
{
    EXPECT_EQ (SetLatencySamples (Status_Latency_128), 0);
    // Preset to a value other than the expected one, so a getter that returns 0 without writing
    // fails the next check.
    Status_Latency l = Status_Latency_512;
    EXPECT_EQ (GetLatencySamples (&l), 0);
    EXPECT_EQ (l, Status_Latency_128);
    EXPECT_EQ (SetLatencySamples (static_cast<Status_Latency> (16)), 1);

    EXPECT_EQ (SetInternalIrpNumber (Status_Internal_IrpNumber_2), 0);
    Status_Internal_IrpNumber n = Status_Internal_IrpNumber_10;
    EXPECT_EQ (GetInternalIrpNumber (&n), 0);
    EXPECT_EQ (n, Status_Internal_IrpNumber_2);
    // Drops the requests of the accepted calls above, so the log shows only what the refused index
    // 9 causes.
    io->clear();
    EXPECT_EQ (SetInternalIrpNumber (static_cast<Status_Internal_IrpNumber> (9)), 1);
    EXPECT_FALSE (sentAny (io->commands(), 3, 1));
    EXPECT_FALSE (sentAny (io->commands(), 3, 2));

    EXPECT_EQ (SetSamplerate (Status_Samplerate_96000), 0);
    Status_Samplerate r = Status_Samplerate_44100;
    EXPECT_EQ (GetSamplerate (&r), 0);
    EXPECT_EQ (r, Status_Samplerate_96000);
    // An index the table does not know sends 0 Hz, which the driver ignores: not a success.
    EXPECT_EQ (SetSamplerate (static_cast<Status_Samplerate> (7)), 1);

    unsigned long major = 0, minor = 0;
    EXPECT_EQ (GetDrvVersion (&major, &minor), 0);
    EXPECT_EQ (major, 2u);
    EXPECT_EQ (minor, 7u);
}

TEST_F (ApiFixture, ARateChangeTheDriverRefusesIsReportedAsAFailure)
{
    AudioQSR qsr;
    ASSERT_EQ (qsr.openDevice (nullptr), 0);
    qsr.openPort (nullptr);
    qsr.setUserCallback (silentCallback);
    ASSERT_EQ (qsr.start(), 0);
    // While the program streams the driver keeps its rate, yet completes the request.
    EXPECT_EQ (qsr.setSampleRate (48000), -1);
    EXPECT_EQ (SetSamplerate (Status_Samplerate_48000), 1);
    // The completed request says nothing about the refusal; the unchanged rate in the status area
    // shows it.
    EXPECT_EQ (status().sampleRate, 44100u);
    qsr.stop();
    EXPECT_EQ (qsr.setSampleRate (48000), 0);
    EXPECT_EQ (status().sampleRate, 48000u);
    EXPECT_EQ (qsr.setSampleRate (88200), -1);
}

TEST_F (ApiFixture, AStartTheDriverCannotServeIsReportedAsAFailure)
{
    AudioQSR qsr;
    ASSERT_EQ (qsr.openDevice (nullptr), 0);
    qsr.setUserCallback (silentCallback);
    // Detached only after the open has succeeded, so it is start() that meets the missing device.
    bus.detach (busPort);
    EXPECT_NE (qsr.start(), 0);
    EXPECT_EQ (qsr.stop(), 0);
    qsr.closeDevice();
}

TEST_F (ApiFixture, StartTwiceKeepsOneStreamAndTheToggleRestartsAtZero)
{
    AudioQSR qsr;
    ASSERT_EQ (qsr.openDevice (nullptr), 0);
    qsr.setUserCallback (silentCallback);
    ASSERT_EQ (qsr.start(), 0);
    ASSERT_EQ (qsr.start(), 0);
    auto* engine = static_cast<CQsr*> (qsr.getQSR());
    EXPECT_TRUE (engine->isRunning());
    EXPECT_EQ (engine->getCallbackToggle(), 0);
    EXPECT_EQ (qsr.stop(), 0);
    EXPECT_EQ (qsr.stop(), 0);
    EXPECT_EQ (engine->getPreviousSlot(), -1);
    EXPECT_EQ (engine->getCurrentSlot(), 0);
}

namespace
{
// An engine whose period handler never hands a slot back, as a device without a user callback.
class HoldingEngine : public CQsr
{
public:
    // Atomic because the engine's worker raises it while the test thread reads it.
    std::atomic<int> periods { 0 };
    void inputPeriod() override { ++periods; }
};
} // namespace

TEST_F (ApiFixture, AWorkerWhoseCallbackKeepsTheSlotWaitsForTheNextPeriod)
{
    HoldingEngine engine;
    ASSERT_EQ (engine.open(), 1);
    ASSERT_TRUE (engine.start());
    for (int k = 1; k <= 4; ++k)
    {
        // Slots are never handed back here, so the ready count stays above zero after the first
        // period. A new period therefore shows as a change from the count before; advancePeriod()
        // would return after one frame, as it stops at any nonzero count.
        const auto before = plektra::device::loadStatus (status().periodsReady);
        while (plektra::device::loadStatus (status().periodsReady) == before)
            bus.advance (1);
        ASSERT_TRUE (waitFor ([&] { return engine.periods.load() >= k; }));
        // A spinning worker would have called it over and over on the slot it keeps.
        EXPECT_EQ (engine.periods.load(), k);
    }
    engine.stop();
    // Read again after stop() to show that stopping adds no further call.
    EXPECT_EQ (engine.periods.load(), 4);
}

TEST_F (ApiFixture, EnumerationReportsOneDeviceNamedQSR)
{
    struct Seen
    {
        int calls = 0;
        void* code = nullptr;
        std::string name;
    } seen;
    AudioQSR qsr;
    // The lambda captures nothing; its results travel back through the user pointer.
    auto cb = [] (void* user, void* code, nivoStr* name) {
        auto* s = static_cast<Seen*> (user);
        ++s->calls;
        s->code = code;
        s->name = name->narrowText();
    };
    EXPECT_EQ (qsr.enumDevices (cb, &seen), 1);
    EXPECT_EQ (seen.calls, 1);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (seen.code), 0x51535220u);
    EXPECT_EQ (seen.name, "QSR");
    EXPECT_EQ (qsr.canSampleRate (88200), 0);
}

TEST_F (ApiFixture, DevicesAreAddressedFromTheEndOnlyOnTheSystemsThatDoSo)
{
    auto second = std::make_shared<plektra::device::VirtualInterface> (port);
    bus.attach (second);
    for (int code : { 0, 101, 102, 103 })
    {
        SCOPED_TRACE (code);
        CDeviceConnection c;
        c.setOsCode (code);
        ASSERT_EQ (c.openDriverDevices (plektra::device::interfaceClassGuid, static_cast<int> (plektra::device::identitySignatureLow),
                                        static_cast<int> (plektra::device::identitySignatureHigh)),
                   2);
        c.selectDevice (0);
        // With two devices, asking for 0 gives index 1 for codes 102 and 103, but index 0 for
        // codes 0 and 101.
        EXPECT_EQ (c.getCurrentIndex(), code > 101 ? 1 : 0);
        // There is no device 5; the index stays where the request for 0 left it.
        c.selectDevice (5);
        EXPECT_EQ (c.getCurrentIndex(), code > 101 ? 1 : 0);
        c.closeDriverDevices();
        EXPECT_EQ (c.handleAt (0), 0u);
        EXPECT_EQ (c.handleAt (1), 0u);
    }
    CDeviceConnection c;
    ASSERT_EQ (c.connectDriver(), 2);
    // The recorder sees control requests only, so the empty log shows that a second connect
    // reports its two devices without sending any.
    io->clear();
    EXPECT_EQ (c.connectDriver(), 2);
    EXPECT_TRUE (io->commands().empty());
    c.closeDriverDevices();
}
