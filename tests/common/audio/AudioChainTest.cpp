#include "tests/common/audio/AudioTestUtil.h"
#include "tests/device/api/ApiFixture.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/audio/CPKDeviceInterfaceEventSource.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKListData.h"
#include "common/audio/CPKAudioProcessRecorder.h"

#include <cmath>

namespace
{
struct Tap : CPKAudioProcessRecorder
{
    std::atomic<int> blocks { 0 };
    std::atomic<float> peak { 0.0f };
    void processRecord (float** ch, int frames) noexcept override
    {
        float p = peak.load();
        for (int i = 0; i < frames; ++i)
            p = std::max ({ p, std::abs (ch[0][i]), std::abs (ch[1][i]) });
        peak = p;
        ++blocks;
    }
};

// The processor with the real effect engine, played by the virtual interface through the device
// manager, as the program runs it.
struct Chain : ApiFixture
{
    CPKEffectManager* engine = nullptr;
    std::unique_ptr<CPKAudioProcessor> processor;
    Tap tap;
    CPKAudioDeviceManager* manager = nullptr;

    void SetUp() override
    {
        ApiFixture::SetUp();
        // A 220.5 Hz guitar note at about -12 dB on the guitar input; the microphone stays silent.
        port->setGenerator ([] (std::uint64_t frame, int c) {
            const double s = std::sin (2.0 * 3.141592653589793 * 220.5 * static_cast<double> (frame) / 44100.0);
            return c == 0 ? static_cast<std::int32_t> (s * 0.25 * 8388607.0) << 8 : 0;
        });
        port->keepOutput (true);
        engine = CPKEffectManager::getInstance();
        engine->setMessagePoster ([] (std::function<void()>) {});
        processor = std::make_unique<CPKAudioProcessor>();
        processor->setLinks (nullptr, nullptr, engine, &tap);
        CPKAudioIODevice::setEventSourceFactory (
            [] { return std::make_unique<CPKDeviceInterfaceEventSource> (plektra::device::interfaceClassGuid); });
        manager = CPKAudioDeviceManager::getInstance();
    }
    void TearDown() override
    {
        CPKAudioDeviceManager::releaseInstance();
        CPKAudioIODevice::setEventSourceFactory (nullptr);
        processor.reset();
        CPKEffectManager::releaseInstance();
        ApiFixture::TearDown();
    }
    void runPeriods (int n)
    {
        for (int k = 0; k < n; ++k)
        {
            advancePeriod();
            ASSERT_TRUE (drained()) << "period " << k;
        }
    }
};
} // namespace

TEST_F (Chain, GuitarInputTravelsThroughTheStagesToTheOutputsAndTheRecordingTap)
{
    ASSERT_TRUE (audiotest::waitUntil ([this] { return manager->getDevice()->isPlaying(); }));
    manager->setAudioProcessor (processor.get());
    runPeriods (20);
    EXPECT_EQ (tap.blocks.load(), 0) << "nothing runs until processing is switched on";

    processor->processingEnabled = true;
    const auto before = port->output (0).size();
    runPeriods (60);
    // Ungated, the virtual clock can hand a period back before its frame has run, and the device
    // library then serves it again: at least every period reached the tap.
    EXPECT_GE (tap.blocks.load(), 60);
    EXPECT_GT (tap.peak.load(), 0.001f);
    EXPECT_TRUE (std::isfinite (tap.peak.load()));

    // Both output channels carry the processed guitar, within full scale.
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        const auto out = port->output (c);
        ASSERT_GT (out.size(), before + 30 * 256);
        double energy = 0.0;
        for (size_t i = out.size() - 20 * 256; i < out.size(); ++i)
            energy += static_cast<double> (out[i]) * static_cast<double> (out[i]);
        EXPECT_GT (energy, 0.0);
    }
    EXPECT_GT (processor->getLoad(), 0.0);
    EXPECT_LE (processor->getLoad(), 1.0);
}

// Program up/down mode with the interface's switches as Plektra finds them at start: a switch that
// rests down (left so by the last run) is no press; the next change of it is.
TEST_F (Chain, AFootSwitchFoundDownAtStartDoesNotStepTheProgram)
{
    auto* prefs = CPKPreferences::getInstance();
    prefs->setSavingEnabled (false);
    prefs->load();
    std::mutex postedLock;
    std::vector<std::function<void()>> posted;
    engine->setMessagePoster ([&] (std::function<void()> fn) {
        std::lock_guard g (postedLock);
        posted.push_back (std::move (fn));
    });
    const auto runPosted = [&] {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard g (postedLock);
            work.swap (posted);
        }
        for (auto& fn : work)
            fn();
    };
    engine->setFootSwitchAssignment (0);
    auto* list = CPKListData::createListNode ("Library", "L", CPKLibData::zeroId());
    const juce::String ids[] = { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "cccccccccccccccccccccccccccccccc" };
    for (const auto& id : ids)
    {
        juce::XmlElement item ("Item");
        item.setAttribute ("Type", "EffectEx");
        item.setAttribute ("ID", id);
        item.setAttribute ("OriginalID", id);
        item.setAttribute ("PlektraVersion", "1.52.4");
        item.setAttribute ("Name", id.substring (0, 1));
        auto* node = CPKLibData::createFromXml (&item);
        ASSERT_NE (node, nullptr);
        list->children.push_back (node);
        node->parent = list;
    }
    engine->applyGuitarProgram (list->children[0], true);
    const auto current = [this] { return engine->getCurrentGuitarProgram()->id; };
    ASSERT_EQ (current(), juce::Uuid (ids[0]));

    // Plektra starts again while foot switch 1 is down.
    CPKAudioDeviceManager::releaseInstance();
    device->setFootSwitches (0x01);
    manager = CPKAudioDeviceManager::getInstance();
    ASSERT_TRUE (audiotest::waitUntil ([this] { return manager->getSwitchState() == 0x01; }));
    runPosted();
    EXPECT_EQ (current(), juce::Uuid (ids[0])) << "the switch found down stepped the program";

    // A press of foot switch 2 steps forwards, and foot switch 1 coming up steps back.
    device->setFootSwitches (0x03);
    ASSERT_TRUE (audiotest::waitUntil ([this] { return manager->getSwitchState() == 0x03; }));
    runPosted();
    EXPECT_EQ (current(), juce::Uuid (ids[1]));
    device->setFootSwitches (0x02);
    ASSERT_TRUE (audiotest::waitUntil ([this] { return manager->getSwitchState() == 0x02; }));
    runPosted();
    EXPECT_EQ (current(), juce::Uuid (ids[0]));

    // The interface stops before the queue the test ran goes.
    CPKAudioDeviceManager::releaseInstance();
    manager = nullptr;
    engine->setMessagePoster ([] (std::function<void()>) {});
    list->release();
    CPKPreferences::releaseInstance();
}
