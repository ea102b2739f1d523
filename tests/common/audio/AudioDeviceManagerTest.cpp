/*
 * Drives the audio device manager through plugging, unplugging, buffer changes, resets and
 * shutdown, and checks what listeners are told and in what order. ManagerStack attaches a virtual
 * interface to an in-process bus, feeds a generated signal to the guitar input and lets a test
 * step time period by period, while PassThrough holds each block until runPeriods releases it.
 * ManagerAlone gives the manager no source of device events, so its tests call the handlers and
 * setters directly. Both fixtures install the event source factory before getInstance and clear it
 * after releaseInstance. Recorder turns callbacks into strings for comparison.
 */
#include "tests/common/audio/AudioTestUtil.h"
#include "tests/device/api/ApiFixture.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/audio/CPKDeviceInterfaceEventSource.h"

namespace
{
// Records what the manager reports, in order, from whichever thread.
struct Recorder : CPKAudioDeviceListener
{
    // Guards events, because callbacks can come on another thread while the test thread polls in
    // waitUntil.
    std::mutex lock;
    std::vector<std::string> events;
    void note (std::string e)
    {
        std::lock_guard g (lock);
        events.push_back (std::move (e));
    }
    // Returns a copy, so a test can compare positions in one fixed snapshot while further events
    // arrive.
    std::vector<std::string> seen()
    {
        std::lock_guard g (lock);
        return events;
    }
    bool has (const std::string& e)
    {
        auto v = seen();
        return std::find (v.begin(), v.end(), e) != v.end();
    }
    void clear()
    {
        std::lock_guard g (lock);
        events.clear();
    }
    void audioDeviceAboutToStart (CPKAudioDeviceManager*, double rate, int frames) override
    {
        // The rate is cut to an integer because std::to_string of a double would give
        // "44100.000000".
        note ("aboutToStart " + std::to_string (static_cast<int> (rate)) + " " + std::to_string (frames));
    }
    void audioDeviceStopped (CPKAudioDeviceManager*) override { note ("stopped"); }
    void deviceArrived (CPKAudioDeviceManager*) override { note ("arrived"); }
    void deviceRemoved (CPKAudioDeviceManager*) override { note ("removed"); }
    void expressionPedalChanged (CPKAudioDeviceManager*, int position, int raw) override
    {
        note ("pedal " + std::to_string (position) + " " + std::to_string (raw));
    }
    void calibrationMinChanged (CPKAudioDeviceManager*, int v) override { note ("min " + std::to_string (v)); }
    void calibrationMaxChanged (CPKAudioDeviceManager*, int v) override { note ("max " + std::to_string (v)); }
    void polarityChanged (CPKAudioDeviceManager*, bool v) override { note (v ? "polarity 1" : "polarity 0"); }
    void footSwitchChanged (CPKAudioDeviceManager*, int i, bool down) override
    {
        note ("switch " + std::to_string (i) + (down ? " down" : " up"));
    }
};

// A processor that plays the guitar back on both outputs and counts its blocks; each block waits
// until the test has let the virtual frame that announced it complete.
struct PassThrough : CPKAudioProcessor
{
    std::atomic<int> blocks { 0 };
    // A block takes the old value of entered as its ticket and waits until released is above it.
    // The start value 1 << 30 leaves the gate open for tests that never call runPeriods.
    std::atomic<int> entered { 0 }, released { 1 << 30 };
    void process (const float* const* in, int, float* const* out, int, int frames) noexcept override
    {
        const int me = entered++;
        while (released.load() <= me)
            std::this_thread::yield();
        // Only input 0 is copied, so both outputs must carry the guitar signal.
        for (int c = 0; c < 2; ++c)
            std::copy (in[0], in[0] + frames, out[c]);
        ++blocks;
    }
};

// The factory is set on the class, not on one device, so this has to run before the manager's
// instance is created.
void useInProcessArrivals()
{
    CPKAudioIODevice::setEventSourceFactory (
        [] { return std::make_unique<CPKDeviceInterfaceEventSource> (plektra::device::interfaceClassGuid); });
}

struct ManagerStack : ApiFixture
{
    Recorder listener;
    PassThrough processor;
    CPKAudioDeviceManager* manager = nullptr;

    void SetUp() override
    {
        ApiFixture::SetUp();
        // Channel 0 climbs from 1 << 12 to 5000 << 12 and starts over. The + 1 keeps it from ever
        // being zero, so a zero sample at an output means the guitar did not get there.
        port->setGenerator ([] (std::uint64_t frame, int c) { return c == 0 ? static_cast<std::int32_t> ((frame % 5000 + 1) << 12) : 0; });
        port->keepOutput (true);
        useInProcessArrivals();
        manager = CPKAudioDeviceManager::getInstance();
        // The instance exists before the listener joins it, so the first arrival may go
        // unrecorded. Tests therefore wait for running() at the start, not for an "arrived" event.
        manager->addListener (&listener);
    }
    void TearDown() override
    {
        // Opens the gate first: a failed ASSERT in runPeriods returns early and leaves it almost
        // closed, and a block still spinning would keep the streaming thread from ending.
        processor.released = 1 << 30;
        CPKAudioDeviceManager::releaseInstance();
        CPKAudioIODevice::setEventSourceFactory (nullptr);
        ApiFixture::TearDown();
    }
    void runPeriods (int n)
    {
        for (int k = 0; k < n; ++k)
        {
            // Sets the gate to the present count, which holds the next block back while the period
            // advances.
            processor.released = processor.entered.load();
            advancePeriod();
            // Works whether or not the block has entered yet. After 10 blocks the next ticket is
            // 10: if it is already waiting, entered is 11 and released becomes 12; if not,
            // released becomes 11, which still lets ticket 10 through.
            processor.released = processor.entered.load() + 1;
            ASSERT_TRUE (drained()) << "period " << k;
        }
        // Leaves the gate open, so that a later stop or unplug does not meet a held block.
        processor.released = 1 << 30;
    }
    bool running() { return manager->getDevice()->isPlaying(); }
    size_t indexOf (const std::vector<std::string>& v, const std::string& e)
    {
        // A missing event gives v.size(), so an "a before b" comparison fails when a was never
        // reported.
        return static_cast<size_t> (std::find (v.begin(), v.end(), e) - v.begin());
    }
};
} // namespace

TEST_F (ManagerStack, UnplugAndReplugWhileRunningIsReportedAndTheAudioResumes)
{
    ASSERT_TRUE (audiotest::waitUntil ([this] { return running(); }));
    manager->setAudioProcessor (&processor);
    // The processor's block is twice the device buffer: 512 for the 256 frames the device starts
    // with, and 256 after a change to 128.
    EXPECT_EQ (processor.getBlockSize(), 512);
    EXPECT_EQ (processor.getSampleRate(), 44100.0);
    runPeriods (10);
    // The gate makes this exact: one block per period, none served twice.
    EXPECT_EQ (processor.blocks.load(), 10);
    const auto playedBefore = port->framesPlayed();

    listener.clear();
    bus.detach (busPort);
    // "removed" is the later of the two events, so once it is there the snapshot must hold
    // "stopped" as well.
    ASSERT_TRUE (audiotest::waitUntil ([this] { return listener.has ("removed"); }));
    auto seen = listener.seen();
    EXPECT_LT (indexOf (seen, "stopped"), indexOf (seen, "removed")) << "the stop is reported before the removal";
    EXPECT_FALSE (manager->getDevice()->isOpen());
    EXPECT_EQ (processor.getScratchSize(), 0u);

    listener.clear();
    {
        // The in-process driver enables its interface just before its start completes; holding the
        // manager's lock over the plug-in lets the arrival be handled after the start, as on a
        // real system.
        CMBXScopedLock hold (manager->getLock());
        busPort = bus.attach (device);
    }
    ASSERT_TRUE (audiotest::waitUntil ([this] { return running(); }));
    seen = listener.seen();
    // Exactly two events: the replug brings no second stop and no repeated start.
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0], "arrived");
    EXPECT_EQ (seen[1], "aboutToStart 44100 256");
    EXPECT_EQ (processor.getScratchSize(), 14u * 512);

    runPeriods (10);
    // The count goes on from 10 because the manager keeps the processor across the unplug; it is
    // not set again here.
    EXPECT_EQ (processor.blocks.load(), 20);
    EXPECT_GT (port->framesPlayed(), playedBefore);
    const auto out = port->output (1);
    ASSERT_FALSE (out.empty());
    EXPECT_NE (out.back(), 0) << "the guitar reaches both outputs again";
}

TEST_F (ManagerStack, PedalAndFootSwitchesOfTheInterfaceReachTheListeners)
{
    ASSERT_TRUE (audiotest::waitUntil ([this] { return running(); }));
    device->setPedal (100);
    // With the default calibration of 10 to 255, raw 100 gives (100 - 10) * 127 / 245 = 46.65, cut
    // to 46.
    ASSERT_TRUE (audiotest::waitUntil ([this] { return listener.has ("pedal 46 100"); }));
    EXPECT_EQ (manager->getPedalPosition(), 46);
    device->setFootSwitches (0x03);
    ASSERT_TRUE (audiotest::waitUntil ([this] { return manager->getSwitchState() == 0x03; }));
    auto seen = listener.seen();
    // Both bits change in one write, yet each switch is reported by itself, the lower number
    // first.
    EXPECT_LT (indexOf (seen, "switch 0 down"), indexOf (seen, "switch 1 down"));
    EXPECT_TRUE (manager->isSwitchPressed (0));
    EXPECT_TRUE (manager->isSwitchPressed (1));
    EXPECT_FALSE (manager->isSwitchPressed (2));
}

TEST_F (ManagerStack, BufferSizeChangesAndResetsReopenTheDeviceAndAFailedResetIsReported)
{
    ASSERT_TRUE (audiotest::waitUntil ([this] { return running(); }));
    manager->setAudioProcessor (&processor);
    std::vector<std::string> reported;
    manager->setFailureReporter ([&reported] (const juce::String& title, const juce::String& message) {
        reported.push_back ((title + " / " + message).toStdString());
    });
    manager->setBufferSize (128);
    EXPECT_TRUE (running());
    EXPECT_EQ (manager->getBufferSize(), 128);
    EXPECT_EQ (processor.getBlockSize(), 256);
    EXPECT_TRUE (manager->resetDevice());
    EXPECT_TRUE (reported.empty());

    manager->setBufferSize (100);   // not a size the driver knows: silent, the device stays closed
    EXPECT_FALSE (manager->getDevice()->isOpen());
    // The refused size stays stored, so the resetDevice below fails too, and that call is the one
    // that reports it.
    EXPECT_EQ (manager->getBufferSize(), 100);
    EXPECT_FALSE (manager->resetDevice());
    EXPECT_EQ (reported, (std::vector<std::string> { "Failed to open the device / Please try to reset again." }));

    juce::Array<int> sizes;
    const auto set = manager->getAvailableBufferSizes();
    for (int i = 0; i < set.size(); ++i)
        sizes.add (set[i]);
    EXPECT_EQ (sizes, juce::Array<int> ({ 48, 64, 96, 128, 160, 192, 224, 256, 288, 320, 384, 448, 512 }));
}

TEST_F (ManagerStack, ShutdownStopsTheStreamAndNoArrivalReopensIt)
{
    ASSERT_TRUE (audiotest::waitUntil ([this] { return running(); }));
    manager->setAudioProcessor (&processor);
    runPeriods (3);
    manager->stopDevice();
    EXPECT_FALSE (manager->getDevice()->isOpen());
    EXPECT_TRUE (listener.has ("stopped"));
    // The streaming thread has ended: the processor may go now.
    EXPECT_EQ (processor.getScratchSize(), 0u);
    // The interface is still attached, so this call stands for a genuine arrival; after stopDevice
    // the manager must leave the device closed.
    manager->deviceArrived (manager->getDevice());
    EXPECT_FALSE (manager->getDevice()->isOpen());
}

// Without any interface: the settings, the calibration and the pedal arithmetic.
struct ManagerAlone : ::testing::Test
{
    Recorder listener;
    CPKAudioDeviceManager* manager = nullptr;
    void SetUp() override
    {
        // A null event source means no arrival is ever announced, so nothing opens a device behind
        // the test's back.
        CPKAudioIODevice::setEventSourceFactory ([] { return std::unique_ptr<CPKDeviceEventSource>(); });
        manager = CPKAudioDeviceManager::getInstance();
        manager->addListener (&listener);
    }
    void TearDown() override
    {
        CPKAudioDeviceManager::releaseInstance();
        CPKAudioIODevice::setEventSourceFactory (nullptr);
    }
};

TEST (CPKAudioDeviceManager, PedalPositionsFollowTheCalibrationAndNeverDivideByZero)
{
    struct Row
    {
        int min, max;
        bool polarity;
        std::vector<std::pair<int, int>> rawToPosition;
    };
    // With polarity true the position rises with the raw value: 200 in 10..255 gives 190 * 127 /
    // 245 = 98. With polarity false the rising result is taken from 127: 200 in 250..5 gives 127 -
    // 195 * 127 / 245 = 127 - 101 = 26. Readings outside the range stay at the nearer end, and
    // equal ends give 0 throughout.
    const Row rows[] = {
        { 10, 255, true, { { 0, 0 }, { 10, 0 }, { 11, 0 }, { 12, 1 }, { 100, 46 }, { 200, 98 }, { 254, 126 }, { 255, 127 } } },
        { 250, 5, false, { { 250, 0 }, { 200, 26 }, { 100, 78 }, { 5, 127 } } },
        { 0, 210, true, { { 0, 0 }, { 105, 63 }, { 210, 127 }, { 255, 127 } } },
        // Ends one apart the wrong way round: no room between them, a step instead of a fault.
        { 100, 99, true, { { 0, 0 }, { 99, 0 }, { 100, 127 }, { 255, 127 } } },
        { 99, 100, false, { { 0, 127 }, { 100, 0 }, { 255, 0 } } },
        { 77, 77, true, { { 0, 0 }, { 77, 0 }, { 78, 0 } } },
    };
    for (const auto& row : rows)
        for (auto [raw, position] : row.rawToPosition)
        {
            SCOPED_TRACE (std::to_string (row.min) + ".." + std::to_string (row.max) + " raw " + std::to_string (raw));
            EXPECT_EQ (CPKAudioDeviceManager::pedalPositionFor (raw, row.min, row.max, row.polarity), position);
        }
}

TEST_F (ManagerAlone, OnlyChangesAreStoredAndAnnounced)
{
    manager->pedalValueChanged (nullptr, 0, 0);   // the first reading equals the start value
    manager->pedalValueChanged (nullptr, 0, 100);
    manager->pedalValueChanged (nullptr, 0, 100);
    // Setting polarity true and then minimum 10 leaves no event below, because both are the values
    // the manager starts with.
    manager->setPedalPolarity (true);
    manager->setPedalCalibrationMin (10);
    manager->setPedalCalibrationMin (0);
    manager->setPedalCalibrationMax (210);
    manager->setPedalPolarity (false);
    manager->switchStatesChanged (nullptr, 0x30);   // bits 4 to 7 are kept but never reported
    EXPECT_TRUE (manager->isSwitchPressed (4));
    // Against 0x30 this sets bits 0 and 1, giving two events; 0x32 then clears bit 0 alone.
    manager->switchStatesChanged (nullptr, 0x33);
    manager->switchStatesChanged (nullptr, 0x32);
    // The calibration and polarity changes bring no new pedal event, although the position for raw
    // 100 would now differ.
    EXPECT_EQ (listener.seen(), (std::vector<std::string> { "pedal 46 100", "min 0", "max 210", "polarity 0",
                                                             "switch 0 down", "switch 1 down", "switch 0 up" }));
}

TEST_F (ManagerAlone, SettingsAreReadRangeCheckedAndWrittenBack)
{
    // The instance from SetUp already has its settings, so it must go before new ones are written;
    // the next getInstance reads them.
    CPKAudioDeviceManager::releaseInstance();
    auto* prefs = CPKPreferences::getInstance();
    prefs->load();
    prefs->setIntValue ("AudioDevice", "NativeAudioDevice", "BufferSize2", 128);
    prefs->setIntValue ("Calibration", "Settings", "Min", 250);
    prefs->setIntValue ("Calibration", "Settings", "Max", 100000);
    prefs->setIntValue ("Calibration", "Settings", "Polarity", 0);
    manager = CPKAudioDeviceManager::getInstance();
    EXPECT_EQ (manager->getBufferSize(), 128);
    EXPECT_EQ (manager->getCalibrationMin(), 250);
    EXPECT_EQ (manager->getCalibrationMax(), 255) << "a raw reading is a byte";
    EXPECT_FALSE (manager->getPedalPolarity());
    manager->setPedalCalibrationMin (3);
    manager->setPedalPolarity (true);
    // The values are read back after the release, when the changed settings must have reached the
    // preferences.
    CPKAudioDeviceManager::releaseInstance();
    EXPECT_EQ (prefs->getIntValue ("Calibration", "Settings", "Min", -1), 3);
    EXPECT_EQ (prefs->getIntValue ("Calibration", "Settings", "Polarity", -1), 1);
    EXPECT_EQ (prefs->getIntValue ("AudioDevice", "NativeAudioDevice", "BufferSize2", -1), 128);
    manager = CPKAudioDeviceManager::getInstance();
    prefs->setSavingEnabled (false);
    CPKPreferences::releaseInstance();
}

TEST_F (ManagerStack, ResetsBufferChangesAndPedalMovesWhileTheAudioRunsNeverDeadlock)
{
    // The bus runs on its own real-time clock here, so periods, pedal polling and the message
    // thread's reopening all overlap.
    ASSERT_TRUE (audiotest::waitUntil ([this] { return running(); }));
    manager->setAudioProcessor (&processor);
    bus.startRealtime();
    ASSERT_TRUE (audiotest::waitUntil ([this] { return processor.blocks.load() > 2; }));
    // Odd rounds pick from this table by round % 5, so rounds 1, 3, 5, 7 and 9 set 256, 512, 128,
    // 64 and 256. Even rounds reset the device at its present size.
    const int sizes[] = { 128, 256, 64, 512, 256 };
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        // Each round gives another pedal value, wrapped to a byte: round 6 gives 222 and round 7
        // gives 259 - 256 = 3. The polling therefore has a change to report while the device
        // reopens.
        device->setPedal ((round * 37) % 256);
        if (round % 2 == 0)
            EXPECT_TRUE (manager->resetDevice());
        else
            manager->setBufferSize (sizes[round % 5]);
        EXPECT_TRUE (running());
        const int before = processor.blocks.load();
        // Asks for two blocks beyond the count read after the reopening, which shows a stream that
        // keeps going and not a single block.
        ASSERT_TRUE (audiotest::waitUntil ([&] { return processor.blocks.load() > before + 1; })) << "the audio resumed";
    }
    bus.stopRealtime();
}
