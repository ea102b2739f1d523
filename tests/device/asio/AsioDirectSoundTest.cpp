/*
 * Drives the ASIO driver the way a host would and checks its return codes, its shared buffer
 * layout, the commands it sends and the audio it passes. The host's callbacks record what they see
 * in the global hostState, while the AsioDriver fixture moves the virtual bus and matches driver
 * periods with host switches. Where audio runs, a test creates the buffers, calls startCounting()
 * and then start(), and steps with nextSwitch(). Driver objects are held by DriverPtr, which gives
 * its reference back through Release(). The last two tests run without a device and cover the
 * refusals and the class factory's lifetime count.
 */
#include "tests/device/asio/AsioFixture.h"

#include "device/asio/AsioClassFactory.h"
#include "device/asio/AsioDeviceLayer.h"
#include "platform/KeyStore.h"

#include <atomic>
#include <cstring>

using namespace plektra;
using namespace plektra::asio;

namespace
{
// The callbacks of a host: plain functions, so the state they share is global.
struct HostState
{
    std::atomic<int> switches { 0 };
    std::atomic<int> timeInfoSwitches { 0 };
    std::atomic<int> lastHalf { -1 };
    std::atomic<int> rateChanges { 0 };
    std::atomic<bool> answerTimeInfo { true };
    std::atomic<long long> inputNonZero { 0 };
    // Plain fields, as the streaming test sets them before start() and leaves them alone while the
    // driver calls back. With infos null, hostProcess() touches no buffer and only records the
    // switch.
    ASIOBufferInfo* infos = nullptr;
    int bufferSize = 0;
    std::atomic<std::uint32_t> positionSeen { 0 };
} hostState;

// Works on the half the driver hands over: entry 0 of infos must be an input and entry 1 an
// output, both bufferSize samples long. The switch is counted last, so whoever waits for the count
// finds the half written and lastHalf already set.
void hostProcess (std::int32_t half)
{
    if (hostState.infos != nullptr)
    {
        auto* in = static_cast<std::int32_t*> (hostState.infos[0].buffers[half]);
        auto* out = static_cast<std::int32_t*> (hostState.infos[1].buffers[half]);
        for (int i = 0; i < hostState.bufferSize; ++i)
        {
            hostState.inputNonZero += in[i] != 0 ? 1 : 0;
            out[i] = 0x1234500;
        }
    }
    hostState.lastHalf = half;
    ++hostState.switches;
}
void onSwitch (std::int32_t half, ASIOBool)
{
    hostProcess (half);
}
// The position is stored before hostProcess() raises the count, so a test that has waited for this
// switch reads the position belonging to it.
ASIOTime* onSwitchTimeInfo (ASIOTime* t, std::int32_t half, ASIOBool)
{
    hostState.positionSeen = t->timeInfo.samplePosition.lo;
    ++hostState.timeInfoSwitches;
    hostProcess (half);
    return t;
}
void onRate (ASIOSampleRate)
{
    ++hostState.rateChanges;
}
// Answers 1 only to the time info question, and only while answerTimeInfo is set; this decides
// which of the two switch callbacks the driver uses.
std::int32_t onMessage (std::int32_t selector, std::int32_t, void*, double*)
{
    return selector == kAsioSupportsTimeInfo && hostState.answerTimeInfo.load() ? 1 : 0;
}
ASIOCallbacks hostCallbacks { onSwitch, onRate, onMessage, onSwitchTimeInfo };

struct Released
{
    void operator() (AsioDirectSound* d) const { d->Release(); }
};
using DriverPtr = std::unique_ptr<AsioDirectSound, Released>;

DriverPtr makeDriver()
{
    auto* d = new AsioDirectSound (nullptr);
    d->AddRef();
    return DriverPtr (d);
}
} // namespace

struct AsioDriver : AsioFixture
{
    void SetUp() override
    {
        AsioFixture::SetUp();
        // hostState is global and outlives each test. A stale infos would point hostProcess() at
        // the stack array of an earlier test.
        hostState.switches = hostState.timeInfoSwitches = hostState.rateChanges = 0;
        hostState.lastHalf = -1;
        hostState.answerTimeInfo = true;
        hostState.inputNonZero = 0;
        hostState.infos = nullptr;
    }

    // Counts the driver's capture periods through the kernel client's notification slot, which the
    // driver calls on the bus's thread right after it signals the period event. The bus then waits
    // there until the host has switched for that period: a host owns the half its buffer switch
    // hands it only until the interface plays that half, and the virtual clock would otherwise go
    // on mixing (reading the host's halves) while the host still writes. Waiting here keeps the
    // hand-over as the hardware keeps it: the host has finished its half before the bus moves on.
    static void countPeriod (std::uint32_t, std::uint32_t, void* context)
    {
        auto& self = *static_cast<AsioDriver*> (context);
        const int period = ++self.periods;
        // With 3 switches and 2 periods at startCounting(), period number 5 waits for switch 3 + 5
        // - 2 = 6.
        waitUntil ([&] { return hostState.switches.load() >= self.switchesDone + period - self.periodsAtStart; });
    }
    std::atomic<int> periods { 0 };

    // Runs the virtual clock until the driver has ended one more period and the host has switched
    // for it.
    bool nextSwitch()
    {
        auto& slot = pnp->devices().at (0)->deviceState()->notifications[(1 * 16 + 0) * 16 + 2];
        slot.routine = countPeriod;
        slot.context = this;
        slot.enabled = true;
        const int before = periods.load();
        // Advances by 1 at a time to stop right after the period ends, and gives up after 200
        // steps so that a driver that ends no period fails the test instead of hanging it.
        for (int frame = 0; frame < 200 && periods.load() == before; ++frame)
            bus.advance (1);
        // A period alone is not enough: the host must have answered each period since
        // startCounting() with a switch.
        return periods.load() > before && hostState.switches.load() >= switchesDone + periods.load() - periodsAtStart;
    }
    std::atomic<int> switchesDone { 0 }, periodsAtStart { 0 };
    // Starts counting from the host's start.
    void startCounting()
    {
        // Call it before start(): countPeriod() and nextSwitch() measure from these two values,
        // and a period that ended before they were taken would not be counted.
        switchesDone = hostState.switches.load();
        periodsAtStart = periods.load();
    }
};

TEST_F (AsioDriver, OneInterfaceOffersTwoNamedChannelsEachWayAtTheDeviceBufferSize)
{
    auto d = makeDriver();
    ASSERT_TRUE (d->isOpen());
    EXPECT_EQ (d->init (nullptr), ASIOTrue);
    std::int32_t in = 0, out = 0;
    ASSERT_EQ (d->getChannels (&in, &out), ASE_OK);
    EXPECT_EQ (in, 2);
    EXPECT_EQ (out, 2);
    const char* names[] = { "L:Plektra 1/2", "R:Plektra 1/2" };
    for (int input = 0; input < 2; ++input)
        for (int c = 0; c < 3; ++c)
        {
            SCOPED_TRACE (testing::Message() << "input " << input << " channel " << c);
            ASIOChannelInfo info {};
            info.channel = c;
            info.isInput = input;
            const auto r = d->getChannelInfo (&info);
            if (c == 2)
            {
                EXPECT_EQ (r, ASE_InvalidParameter);
                continue;
            }
            EXPECT_EQ (r, ASE_OK);
            EXPECT_STREQ (info.name, names[c]);
            EXPECT_EQ (info.type, ASIOSTInt32LSB);
            EXPECT_EQ (info.isActive, ASIOTrue);
        }
    std::int32_t mn = 0, mx = 0, pref = 0, gran = -1;
    ASSERT_EQ (d->getBufferSize (&mn, &mx, &pref, &gran), ASE_OK);
    EXPECT_EQ (pref, static_cast<std::int32_t> (status().bufferSize));
    EXPECT_EQ (mn, pref);
    EXPECT_EQ (mx, pref);
    EXPECT_EQ (gran, 0);
    // 32 bytes per sample frame: 2 inputs and 2 outputs, 2 halves each, 4 bytes a sample.
    EXPECT_EQ (d->sharedAreaBytes(), static_cast<std::size_t> (pref) * 32);
    char name[32] {};
    d->getDriverName (name);
    EXPECT_STREQ (name, "Plektra");
    EXPECT_EQ (d->getDriverVersion(), 2);
    ASIOClockSource clock {};
    std::int32_t clocks = 0;
    EXPECT_EQ (d->getClockSources (&clock, &clocks), ASE_OK);
    EXPECT_EQ (clocks, 1);
    EXPECT_STREQ (clock.name, "Plektra Clock");
    EXPECT_EQ (clock.isCurrentSource, ASIOTrue);
    EXPECT_EQ (d->setClockSource (0), ASE_OK);
    EXPECT_EQ (d->setClockSource (1), ASE_InvalidParameter);
}

TEST_F (AsioDriver, RatesFutureSelectorsAndStopWithoutStart)
{
    auto d = makeDriver();
    d->init (nullptr);
    // 44100.5 shows that a fraction does not make a supported rate fail, while 88200 is refused
    // although it is twice 44100.
    const struct
    {
        double rate;
        ASIOError expected;
    } rates[] = { { 44100.5, ASE_OK }, { 48000, ASE_OK }, { 96000, ASE_OK }, { 88200, ASE_NoClock }, { 32000, ASE_NoClock }, { 0, ASE_NoClock } };
    for (const auto& r : rates)
    {
        SCOPED_TRACE (r.rate);
        EXPECT_EQ (d->canSampleRate (r.rate), r.expected);
    }
    EXPECT_EQ (d->setSampleRate (88200), ASE_NoClock);
    EXPECT_EQ (d->future (kAsioEnableTimeCodeRead, nullptr), ASE_SUCCESS);
    EXPECT_EQ (d->future (kAsioSetInputMonitor, nullptr), ASE_SUCCESS);
    EXPECT_EQ (d->future (5, nullptr), ASE_NotPresent);
    EXPECT_EQ (d->stop(), ASE_InvalidMode);
    EXPECT_EQ (d->controlPanel(), ASE_OK);
}

TEST_F (AsioDriver, CreateBuffersPlacesBothHalvesOfEachChannelInTheSharedArea)
{
    auto d = makeDriver();
    d->init (nullptr);
    ASIOBufferInfo infos[2] { { ASIOTrue, 0, {} }, { ASIOFalse, 1, {} } };
    // Before getChannels both totals are 0: the first channel is refused.
    EXPECT_EQ (d->createBuffers (infos, 2, 128, &hostCallbacks), ASE_InvalidParameter);
    std::int32_t in, out;
    d->getChannels (&in, &out);
    io->clear();
    ASSERT_EQ (d->createBuffers (infos, 2, 128, &hostCallbacks), ASE_OK);
    auto* base = static_cast<std::uint8_t*> (infos[0].buffers[0]);
    // A half is 128 samples * 4 bytes = 512 bytes, and the halves follow one another without gaps:
    // input half 0 and 1, then output half 0 and 1.
    EXPECT_EQ (static_cast<std::uint8_t*> (infos[0].buffers[1]) - base, 512);
    EXPECT_EQ (static_cast<std::uint8_t*> (infos[1].buffers[0]) - base, 1024);
    EXPECT_EQ (static_cast<std::uint8_t*> (infos[1].buffers[1]) - base, 1536);
    // One command per half, in the order of infos: entries 0 and 1 belong to the input, 2 and 3 to
    // the output. Word 36 tells the direction, 40 the channel and 44 the half, and 48 holds the
    // buffer address.
    const auto named = io->of (2, 3);
    ASSERT_EQ (named.size(), 4u);
    EXPECT_EQ (named[0].block.u32 (36), 1u);   // input
    EXPECT_EQ (named[2].block.u32 (36), 0u);   // output
    EXPECT_EQ (named[2].block.u32 (40), 1u);   // device channel 1
    EXPECT_EQ (named[3].block.u32 (44), 1u);   // half 1
    EXPECT_EQ (named[3].block.u64 (48), reinterpret_cast<std::uint64_t> (infos[1].buffers[1]));
    EXPECT_EQ (named[0].block.u32 (56), 1u);
    EXPECT_EQ (io->of (2, 2).size(), 1u);

    // A channel beyond the interface's two, or a third input, releases what was made.
    ASIOBufferInfo bad[3] { { ASIOTrue, 0, {} }, { ASIOTrue, 1, {} }, { ASIOTrue, 0, {} } };
    io->clear();
    // The third entry is refused only after the first two have been named, so the refusal has to
    // undo four commands; it does so by sending the same command with address 0.
    EXPECT_EQ (d->createBuffers (bad, 3, 128, &hostCallbacks), ASE_InvalidParameter);
    const auto cleared = io->of (2, 3);
    ASSERT_EQ (cleared.size(), 8u);   // 2 x 2 named, then 2 x 2 cleared
    EXPECT_EQ (cleared[7].block.u64 (48), 0u);
    ASIOBufferInfo outside { ASIOFalse, 2, {} };
    EXPECT_EQ (d->createBuffers (&outside, 1, 128, &hostCallbacks), ASE_InvalidParameter);
}

TEST_F (AsioDriver, AHostBufferLargerThanTheSharedAreaIsRefused)
{
    auto d = makeDriver();
    d->init (nullptr);
    std::int32_t in, out, size, unused;
    d->getChannels (&in, &out);
    d->getBufferSize (&unused, &unused, &size, &unused);
    ASIOBufferInfo infos[4] { { ASIOTrue, 0, {} }, { ASIOTrue, 1, {} }, { ASIOFalse, 0, {} }, { ASIOFalse, 1, {} } };
    // Four channels at twice the device's size would need twice the area the driver gave.
    EXPECT_EQ (d->createBuffers (infos, 4, 2 * size, &hostCallbacks), ASE_InvalidMode);
    EXPECT_EQ (d->createBuffers (infos, 4, 0, &hostCallbacks), ASE_InvalidMode);
    // Two channels at twice the size still fit, and so do four at the device's size.
    EXPECT_EQ (d->createBuffers (infos, 2, 2 * size, &hostCallbacks), ASE_OK);
    ASSERT_EQ (d->createBuffers (infos, 4, size, &hostCallbacks), ASE_OK);
    // One past the end of the last half: four channels at the device's size fill the area to the
    // last byte.
    auto* last = static_cast<std::uint8_t*> (infos[3].buffers[1]) + size * 4;
    EXPECT_EQ (last - static_cast<std::uint8_t*> (infos[0].buffers[0]), static_cast<std::ptrdiff_t> (d->sharedAreaBytes()));
}

TEST_F (AsioDriver, StreamsTheInterfaceThroughDoubleBuffersAndCountsThePosition)
{
    // The samples run from 1 << 8 to 500 << 8 and are never 0, so input that reaches the host
    // shows up in inputNonZero.
    port->setGenerator ([] (std::uint64_t f, int) { return static_cast<std::int32_t> (((f % 500) + 1) << 8); });
    port->keepOutput (true);
    auto d = makeDriver();
    d->init (nullptr);
    std::int32_t in, out, size, unused;
    d->getChannels (&in, &out);
    d->getBufferSize (&unused, &unused, &size, &unused);
    ASIOBufferInfo infos[2] { { ASIOTrue, 0, {} }, { ASIOFalse, 0, {} } };
    ASSERT_EQ (d->createBuffers (infos, 2, size, &hostCallbacks), ASE_OK);
    EXPECT_EQ (d->getUseTimeInfo(), 1);
    hostState.infos = infos;
    hostState.bufferSize = size;
    io->clear();
    startCounting();
    ASSERT_EQ (d->start(), ASE_OK);
    const auto started = io->of (2, 7);
    ASSERT_EQ (started.size(), 1u);
    // Words 88 and 92 are the channel masks for output and input; bit 0 stands for channel 0 in
    // both.
    EXPECT_EQ (started[0].block.u32 (88), 1u);
    EXPECT_EQ (started[0].block.u32 (92), 1u);
    EXPECT_EQ (started[0].block.u32 (64), 1u);
    ASIOSamples pos {};
    ASIOTimeStamp stamp {};
    EXPECT_EQ (d->getSamplePosition (&pos, &stamp), ASE_OK);
    EXPECT_EQ (pos.lo, 0u);
    for (int n = 1; n <= 12; ++n)
    {
        SCOPED_TRACE (n);
        ASSERT_TRUE (nextSwitch());
        d->getSamplePosition (&pos, &stamp);
        // From the second switch on, getSamplePosition() lags the position the host was given by
        // one buffer: at n = 3 it gives size, the time info 2 * size. At n = 1 both are 0, which
        // is why the first step needs its own case. The halves alternate 0, 1, 0 and so on.
        EXPECT_EQ (pos.lo, static_cast<std::uint32_t> (n >= 2 ? (n - 2) * size : 0));
        EXPECT_EQ (hostState.lastHalf.load(), (n - 1) % 2);
        EXPECT_EQ (hostState.positionSeen.load(), static_cast<std::uint32_t> ((n - 1) * size));
    }
    EXPECT_EQ (hostState.timeInfoSwitches.load(), hostState.switches.load());
    // Let the output of a few periods reach the interface.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (nextSwitch());
    EXPECT_GT (hostState.inputNonZero.load(), 0);
    ASSERT_EQ (d->stop(), ASE_OK);
    EXPECT_EQ (d->stop(), ASE_InvalidMode);
    const auto played = port->output (0);
    // 0x1234500 is what hostProcess() writes into the output half, so finding it here proves the
    // path from host to interface.
    EXPECT_NE (std::find (played.begin(), played.end(), 0x1234500), played.end());
    EXPECT_EQ (d->disposeBuffers(), ASE_OK);
}

TEST_F (AsioDriver, WithoutTimeInfoTheHostGetsPlainBufferSwitches)
{
    hostState.answerTimeInfo = false;
    auto d = makeDriver();
    d->init (nullptr);
    std::int32_t in, out;
    d->getChannels (&in, &out);
    ASIOBufferInfo info { ASIOTrue, 1, {} };
    ASSERT_EQ (d->createBuffers (&info, 1, 128, &hostCallbacks), ASE_OK);
    EXPECT_EQ (d->getUseTimeInfo(), 0);
    startCounting();
    ASSERT_EQ (d->start(), ASE_OK);
    ASSERT_TRUE (nextSwitch());
    ASSERT_TRUE (nextSwitch());
    d->stop();
    // The two nextSwitch() calls have shown that the host was switched, so with no time info
    // switch counted they must have come through onSwitch.
    EXPECT_EQ (hostState.timeInfoSwitches.load(), 0);
}

TEST_F (AsioDriver, SettingTheCurrentRateSendsNothingAndANewOneReachesEveryDevice)
{
    auto d = makeDriver();
    d->init (nullptr);
    std::int32_t in, out;
    d->getChannels (&in, &out);
    ASIOBufferInfo info { ASIOTrue, 0, {} };
    ASSERT_EQ (d->createBuffers (&info, 1, 128, &hostCallbacks), ASE_OK);
    ASIOSampleRate rate = 0;
    d->getSampleRate (&rate);
    EXPECT_EQ (rate, 44100.0);
    io->clear();
    EXPECT_EQ (d->setSampleRate (44100), ASE_OK);
    EXPECT_TRUE (io->of (2, 2).empty());
    EXPECT_EQ (hostState.rateChanges.load(), 0);
    EXPECT_EQ (d->setSampleRate (48000), ASE_OK);
    ASSERT_EQ (io->of (2, 2).size(), 1u);
    EXPECT_EQ (io->of (2, 2)[0].block.u32 (32), 48000u);
    EXPECT_EQ (hostState.rateChanges.load(), 1);
    EXPECT_EQ (device::loadStatus (status().sampleRate), 48000u);
}

TEST_F (AsioDriver, OutputReadyIsArmedByItsFirstCallAndThenHandsTheLastHalf)
{
    auto d = makeDriver();
    d->init (nullptr);
    std::int32_t in, out;
    d->getChannels (&in, &out);
    ASIOBufferInfo info { ASIOFalse, 0, {} };
    ASSERT_EQ (d->createBuffers (&info, 1, 128, &hostCallbacks), ASE_OK);
    startCounting();
    ASSERT_EQ (d->start(), ASE_OK);
    ASSERT_TRUE (nextSwitch());
    ASSERT_TRUE (nextSwitch());   // the half of the last switch is 1
    io->clear();
    // The first call only arms the function and sends nothing; the second sends (2, 10) with the
    // half in word 112. Two switches were run so that this half is 1, which a word left at 0 could
    // not imitate.
    EXPECT_EQ (d->outputReady(), ASE_OK);
    EXPECT_TRUE (io->of (2, 10).empty());
    EXPECT_EQ (d->outputReady(), ASE_OK);
    const auto ready = io->of (2, 10);
    ASSERT_EQ (ready.size(), 1u);
    EXPECT_EQ (ready[0].block.u32 (112), 1u);
    d->stop();
}

TEST_F (AsioDriver, RegistryValuesScaleTheLatenciesAndSwitchOutputReadyOff)
{
    auto& store = platform::KeyStore::forHive (platform::KeyStore::Hive::localMachine);
    ASSERT_TRUE (store.setDword (AsioDirectSound::settingsKey, "InLatency", 2));
    ASSERT_TRUE (store.setDword (AsioDirectSound::settingsKey, "UseOutReady", 0));
    // The values are read while the driver is made, so the key can be deleted right after, which
    // keeps it from reaching the drivers of later tests. No output value is set, so the output
    // latency stays at one buffer.
    auto d = makeDriver();
    store.deleteKey (AsioDirectSound::settingsKey);
    d->init (nullptr);
    std::int32_t in = 0, out = 0;
    ASSERT_EQ (d->getLatencies (&in, &out), ASE_OK);
    const auto size = static_cast<std::int32_t> (status().bufferSize);
    EXPECT_EQ (in, 2 * size);
    EXPECT_EQ (out, size);
    EXPECT_EQ (d->outputReady(), ASE_NotPresent);
}

TEST_F (AsioDriver, ASecondDriverObjectOfTheProcessFindsTheInterfaceTaken)
{
    auto first = makeDriver();
    ASSERT_TRUE (first->isOpen());
    auto second = makeDriver();
    EXPECT_FALSE (second->isOpen());
    second.reset();
    // The first keeps working after the second is gone.
    std::int32_t in = 0, out = 0;
    EXPECT_EQ (first->getChannels (&in, &out), ASE_OK);
    EXPECT_EQ (in, 2);
}

struct AsioTwoInterfaces : AsioDriver
{
    void SetUp() override
    {
        // Set before the base SetUp() runs, so that the fixture is built with two interfaces.
        interfaceCount = 2;
        AsioDriver::SetUp();
    }
};

TEST_F (AsioTwoInterfaces, ChannelsSpreadOverTheDevicesTwoByTwo)
{
    auto d = makeDriver();
    d->init (nullptr);
    std::int32_t in = 0, out = 0;
    d->getChannels (&in, &out);
    EXPECT_EQ (in, 4);
    EXPECT_EQ (out, 4);
    auto* connection = AsioDeviceLayer::instance().getConnection();
    ASSERT_NE (connection, nullptr);
    ASIOBufferInfo infos[3] { { ASIOTrue, 0, {} }, { ASIOTrue, 1, {} }, { ASIOFalse, 3, {} } };
    io->clear();
    ASSERT_EQ (d->createBuffers (infos, 3, 128, &hostCallbacks), ASE_OK);
    // 3 channels * 2 halves = 6 commands, and entry 4 is the first half of the third channel. Host
    // channel 3 maps to device 3 / 2 = 1 and there to channel 3 % 2 = 1.
    const auto named = io->of (2, 3);
    ASSERT_EQ (named.size(), 6u);
    EXPECT_EQ (named[4].handle, connection->handleAt (1));   // channel 3 is device 1's channel 1
    EXPECT_EQ (named[4].block.u32 (40), 1u);
    io->clear();
    startCounting();
    ASSERT_EQ (d->start(), ASE_OK);
    const auto started = io->of (2, 7);
    ASSERT_EQ (started.size(), 2u);
    EXPECT_EQ (started[0].handle, connection->handleAt (0));
    // Device 0 has inputs 0 and 1 in use, giving mask 1 + 2 = 3, and no outputs; device 1 has only
    // its output 1, giving mask 2.
    EXPECT_EQ (started[0].block.u32 (92), 3u);
    EXPECT_EQ (started[0].block.u32 (88), 0u);
    EXPECT_EQ (started[1].block.u32 (88), 2u);
    EXPECT_EQ (started[1].block.u32 (92), 0u);
    d->stop();
}

TEST (AsioDriverWithoutDevice, AnswersNotPresentAndSaysWhy)
{
    // Installed before makeDriver(), because the driver looks for its device while it is being
    // made: isOpen() is already false before init() is called.
    device::DeviceIo::setCurrent (std::make_shared<device::NoDeviceIo>());
    auto d = makeDriver();
    EXPECT_FALSE (d->isOpen());
    EXPECT_EQ (d->init (nullptr), ASIOFalse);
    char text[128] {};
    d->getErrorMessage (text);
    EXPECT_STREQ (text, "PlektraASIO Open Fails");
    std::int32_t a, b, c, g;
    EXPECT_EQ (d->getChannels (&a, &b), ASE_NotPresent);
    EXPECT_EQ (d->getBufferSize (&a, &b, &c, &g), ASE_NotPresent);
    EXPECT_EQ (d->start(), ASE_NotPresent);
    EXPECT_EQ (d->stop(), ASE_NotPresent);
    EXPECT_EQ (d->canSampleRate (44100), ASE_NotPresent);
    EXPECT_EQ (d->disposeBuffers(), ASE_NotPresent);
    device::DeviceIo::setCurrent (nullptr);
}

TEST (AsioClassFactory, ServesOnlyOurClassAndTellsWhenTheLibraryMayUnload)
{
    device::DeviceIo::setCurrent (std::make_shared<device::NoDeviceIo>());
    void* object = nullptr;
    const GUID other { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    EXPECT_EQ (AsioClassFactory::getClassObject (other, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ (AsioClassFactory::getClassObject (CLSID_PlektraAsio, other, &object), E_NOINTERFACE);
    // Neither refusal above may leave a count behind.
    EXPECT_EQ (AsioClassFactory::canUnloadNow(), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ (AsioClassFactory::getClassObject (CLSID_PlektraAsio, IID_IClassFactory, reinterpret_cast<void**> (&factory)), S_OK);
    EXPECT_EQ (AsioClassFactory::canUnloadNow(), S_FALSE);
    IUnknown* outer = factory;
    // A non-null outer object asks for aggregation, which this factory refuses.
    EXPECT_EQ (factory->CreateInstance (outer, CLSID_PlektraAsio, &object), E_NOINTERFACE);
    IASIO* driver = nullptr;
    // The class id doubles as the interface id here, since ASIO defines no interface id of its
    // own.
    ASSERT_EQ (factory->CreateInstance (nullptr, CLSID_PlektraAsio, reinterpret_cast<void**> (&driver)), S_OK);
    factory->Release();
    EXPECT_EQ (AsioClassFactory::canUnloadNow(), S_FALSE);   // the driver object lives
    IUnknown* unknown = nullptr;
    EXPECT_EQ (driver->QueryInterface (IID_IUnknown, reinterpret_cast<void**> (&unknown)), S_OK);
    EXPECT_EQ (driver->QueryInterface (IID_IClassFactory, &object), E_NOINTERFACE);
    // QueryInterface() added a reference, so both releases are needed before the library may
    // unload.
    unknown->Release();
    driver->Release();
    EXPECT_EQ (AsioClassFactory::canUnloadNow(), S_OK);
    device::DeviceIo::setCurrent (nullptr);
}
