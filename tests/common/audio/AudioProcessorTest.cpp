#include "common/audio/CPKAudioProcessor.h"
#include "common/audio/CPKAudioProcessRecorder.h"
#include "common/player/CPKAuditionManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The audition plays a constant riff; the tap keeps what it got. (The player manager starts its
// thread in its constructor, so a subclass of it cannot be built without a race: the processor's
// null-player path stands in for it here.)
struct FakeAudition : CPKAuditionManager
{
    int calls = 0;
    void processAudio (float** ch, int frames) noexcept override
    {
        ++calls;
        for (int i = 0; i < frames; ++i)
            ch[0][i] = 0.125f, ch[1][i] = -0.125f;
    }
};

struct FakeTap : CPKAudioProcessRecorder
{
    int calls = 0;
    std::vector<float> left, right;
    void processRecord (float** ch, int frames) noexcept override
    {
        ++calls;
        left.assign (ch[0], ch[0] + frames);
        right.assign (ch[1], ch[1] + frames);
    }
};

double fakeNow = 0.0;
double fakeStep = 0.0;
// Each block reads the clock twice: start and end, `fakeStep` milliseconds apart.
double fakeClock() noexcept
{
    static bool end = false;
    end = ! end;
    if (end)
        return fakeNow;
    fakeNow += fakeStep;
    return fakeNow;
}

struct Processor : ::testing::Test
{
    static constexpr int frames = 256;
    FakeAudition audition;
    FakeTap tap;
    CPKAudioProcessor processor;
    std::vector<float> guitar = std::vector<float> (frames, 0.5f), mic = std::vector<float> (frames, -0.5f);
    std::vector<float> out0 = std::vector<float> (frames, 9.0f), out1 = std::vector<float> (frames, 9.0f);

    void SetUp() override
    {
        // No effect engine: the stages do nothing, so what the tap gets shows the buffer routing.
        processor.setLinks (nullptr, &audition, nullptr, &tap);
        processor.setBlockSize (2 * frames);
        processor.setSampleRate (44100.0);
        processor.prepare();
    }
    void block()
    {
        const float* in[] = { guitar.data(), mic.data() };
        float* out[] = { out0.data(), out1.data() };
        processor.process (in, 2, out, 2, frames);
    }
    bool outputsSilent() const
    {
        for (int i = 0; i < frames; ++i)
            if (out0[static_cast<size_t> (i)] != 0.0f || out1[static_cast<size_t> (i)] != 0.0f)
                return false;
        return true;
    }
};
} // namespace

TEST_F (Processor, UntilProcessingIsEnabledBlocksAreSilentAndCallNothing)
{
    block();
    EXPECT_TRUE (outputsSilent());
    EXPECT_EQ (audition.calls, 0);
    EXPECT_EQ (tap.calls, 0);
    EXPECT_EQ (processor.getLoad(), 0.0);
}

TEST_F (Processor, TheTapGetsTheRecordingPairOrTheOutputsWhenTheMixerIsOff)
{
    processor.processingEnabled = true;
    block();
    EXPECT_EQ (audition.calls, 1);
    ASSERT_EQ (tap.calls, 1);
    // Without the engine's stages the recording pair still holds the audition riff.
    EXPECT_EQ (tap.left.front(), 0.125f);
    EXPECT_EQ (tap.right.back(), -0.125f);

    // Without the mixer the outputs carry the player alone (silent here), never what the device
    // buffers held before the block, and the tap records them.
    processor.outputMixerOn = false;
    out0.assign (frames, 0.75f);
    block();
    ASSERT_EQ (tap.calls, 2);
    EXPECT_TRUE (outputsSilent());
    EXPECT_EQ (tap.left.front(), 0.0f);
}

TEST_F (Processor, SwitchingOffTakesEffectOneBlockLaterSwitchingOnAtOnce)
{
    processor.processingEnabled = true;
    block();
    processor.processingEnabled = false;
    block();
    EXPECT_EQ (audition.calls, 2) << "the block after switching off is still processed";
    block();
    EXPECT_EQ (audition.calls, 2);
    EXPECT_TRUE (outputsSilent());
    processor.processingEnabled = true;
    block();
    EXPECT_EQ (audition.calls, 3);
}

TEST_F (Processor, AStopRequestStillRecordsTheBlockButSilencesTheOutputsForGood)
{
    processor.processingEnabled = true;
    processor.stopRequested = true;
    block();
    EXPECT_EQ (tap.calls, 1);
    EXPECT_TRUE (outputsSilent());
    EXPECT_FALSE (processor.processingEnabled.load());
    block();
    EXPECT_EQ (tap.calls, 1);
}

TEST_F (Processor, LoadIsTheSmoothedBlockTimeOverTheDurationOfTheScratchLength)
{
    processor.setClock (fakeClock);
    EXPECT_NEAR (processor.getLoadScale(), 1.0 / (512.0 * 1000.0 / 44100.0), 1e-15);
    processor.processingEnabled = true;
    fakeStep = 5.8;
    for (int i = 0; i < 200; ++i)
        block();
    EXPECT_NEAR (processor.getAverageBlockTime(), 5.8, 1e-9);
    EXPECT_NEAR (processor.getLoad(), 5.8 / 11.609977324263039, 1e-9);
    fakeStep = 1000.0;
    block();
    EXPECT_EQ (processor.getLoad(), 1.0);
    processor.prepare();
    EXPECT_EQ (processor.getLoad(), 0.0);
}

TEST_F (Processor, AfterReleaseTheScratchIsEmptyAndBlocksAreSilent)
{
    processor.processingEnabled = true;
    processor.release();
    EXPECT_EQ (processor.getScratchSize(), 0u);
    EXPECT_EQ (processor.getLoad(), 0.0);
    block();
    EXPECT_TRUE (outputsSilent());
    EXPECT_EQ (audition.calls, 0);
    processor.prepare();
    EXPECT_EQ (processor.getScratchSize(), static_cast<size_t> (14 * 2 * frames));
    block();
    EXPECT_EQ (audition.calls, 1);
}

TEST_F (Processor, ABlockLongerThanTheScratchBuffersIsSilentNotAnOverrun)
{
    processor.processingEnabled = true;
    processor.setBlockSize (frames / 2);
    processor.prepare();
    block();
    EXPECT_TRUE (outputsSilent());
    EXPECT_EQ (audition.calls, 0);
}

// The riffs are made at 44.1 kHz: the audition learns the device's rate to play them at it.
TEST_F (Processor, TheDeviceRateReachesTheAudition)
{
    EXPECT_EQ (44100.0, audition.getDeviceSampleRate());
    processor.setSampleRate (48000.0);
    EXPECT_EQ (48000.0, audition.getDeviceSampleRate());
    FakeAudition later;
    processor.setLinks (nullptr, &later, nullptr, &tap);
    EXPECT_EQ (48000.0, later.getDeviceSampleRate()) << "linked after the rate was set";
}
