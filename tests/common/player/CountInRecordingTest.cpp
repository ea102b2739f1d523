#include "PlayerTestUtil.h"

#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/player/CPKRecordingNames.h"
#include "common/player/CPKTakeConversion.h"
#include "common/timepitch/CPKFakeTimeStretcher.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using namespace playertest;

namespace
{
// As start-up wires them: the count-in's start note starts the take and the song unless it plays,
// and a finished take becomes the next "My Recording N.wav" in `recordings`.
void wireLikeStartUp (CPKEffectManager& engine, CPKAudioPlayerManager& player, const juce::File& recordings)
{
    engine.setRecordingStarter ([&player] {
        if (player.getPlayState() != 2)
            player.startRecordingAndPlay();
    });
    player.setTakeFiler ([recordings] (const juce::File& take) {
        const auto target = recordingnames::makeRecordingPath (recordings, "WAVE");
        juce::String error;
        return convertTake (take, "WAVE", target, nullptr, error) ? CPKTakeFiling::filedAs (target) : CPKTakeFiling::keptRaw (error);
    });
}

// The processor over the player and the engine, as the device's callback runs it.
void prepareProcessor (CPKAudioProcessor& processor, CPKAudioPlayerManager& player, CPKEffectManager& engine, int block)
{
    processor.setLinks (&player, nullptr, &engine, &player);
    processor.setBlockSize (block);
    processor.setSampleRate (rate);
    processor.prepare();
    processor.processingEnabled = true;
}

// Blocks of guitar input through the processor at 256 frames: sharp taps half a second apart
// until the take starts, silence after. `startedAt` is the frame at which the take was first seen
// running.
struct TapFeeder
{
    static constexpr int block = 256;
    static constexpr long beat = 22050;
    CPKAudioProcessor& processor;
    CPKAudioPlayerManager& player;
    std::vector<float> guitar = std::vector<float> (block), mic = std::vector<float> (block);
    std::vector<float> out0 = std::vector<float> (block), out1 = std::vector<float> (block);
    long frame = 0, startedAt = -1;

    // One block; true once the take runs.
    bool next()
    {
        for (int i = 0; i < block; ++i, ++frame)
        {
            const long inBeat = frame % beat;
            guitar[static_cast<size_t> (i)] = startedAt < 0 && frame < 6L * beat && inBeat < 200 ? 0.6f * std::sin (inBeat * 0.3f) : 0.0f;
        }
        const float* in[] = { guitar.data(), mic.data() };
        float* out[] = { out0.data(), out1.data() };
        processor.process (in, 2, out, 2, block);
        if (startedAt < 0 && player.getRecordState() == 2)
            startedAt = frame;
        return startedAt >= 0;
    }
};
} // namespace

// Recording armed while stopped waits for the count-in: four taps on the guitar input at a steady
// pace, and about a beat later the take and the song start together. The take holds the song from
// there, not the taps, and is filed as "My Recording 1.wav", which soxi reads.
TEST (CPKAudioPlayerManager, TapsOnTheGuitarInputCountInATakeFiledAsMyRecording1)
{
    ScratchFolder scratch;
    TempFolder temp (scratch.folder);
    const auto recordings = scratch.folder.getChildFile ("My Recordings");
    ASSERT_TRUE (recordings.createDirectory());
    const auto song = scratch.folder.getChildFile ("song.wav");
    const auto music = tone (330.0, 8.0, 0.5);
    writeFloatWav (song, music, music);

    CMBXResource::getInstance();
    auto* engine = CPKEffectManager::getInstance();
    engine->setMessagePoster ([] (std::function<void()>) {});
    {
        auto player = std::make_unique<CPKAudioPlayerManager> (engine, std::make_unique<CPKFakeTimeStretcher> (512));
        ASSERT_TRUE (loadAndWait (*player, song));
        wireLikeStartUp (*engine, *player, recordings);
        CPKAudioProcessor processor;
        prepareProcessor (processor, *player, *engine, 512);

        player->toggleRecording();
        EXPECT_EQ (1, player->getRecordState());
        EXPECT_EQ (0, player->getPlayState());
        EXPECT_TRUE (engine->isCountInArmed());
        ASSERT_TRUE (waitForReadAhead (*player));

        // Sharp taps half a second apart on the guitar input; blocks at about the device's pace,
        // so that the read-ahead keeps up once the song runs.
        TapFeeder feed { processor, *player };
        const long block = TapFeeder::block, beat = TapFeeder::beat;
        long recorded = 0;
        for (int b = 0; b < 2000 && recorded < 44100; ++b)
        {
            if (feed.next())
            {
                recorded += block;
                // The plain ring also holds the Sieve's latency: it tells how far the reading is.
                if (player->getPlainRingFill() < 12000)
                    waitFor ([&] { return player->getPlainRingFill() >= 12000 || player->isReadAheadAtEnd(); }, 2.0);
            }
            else if (engine->isStartRecordingRequested())
                // The starter runs on the engine's thread.
                waitFor ([&] { return player->getRecordState() == 2; }, 5.0);
        }
        ASSERT_GE (feed.startedAt, 0) << "the count-in never started the take";
        // Four taps a beat apart, then about a beat: the start comes after the fourth tap.
        EXPECT_GT (feed.startedAt, 3L * beat);
        EXPECT_LT (feed.startedAt, 6L * beat);
        EXPECT_EQ (2, player->getPlayState());
        EXPECT_FALSE (engine->isCountInArmed()) << "a served start disarms the count-in";
        player->stopRecording();
        EXPECT_EQ (0, player->getRecordState());
        const auto filed = recordings.getChildFile ("My Recording 1.wav");
        ASSERT_TRUE (filed.existsAsFile()) << player->getLastRecordingReport();
        EXPECT_TRUE (player->getLastRecordingReport().contains (filed.getFullPathName()));
        player->stop();
        engine->setRecordingStarter ({});

        const auto path = filed.getFullPathName().toStdString();
        std::string channels, samples, sampleRate;
        ASSERT_EQ (0, plektra::test::runProgram ({ "soxi", "-c", path }, &channels)) << "soxi (scripts/deps.sh installs sox)";
        plektra::test::runProgram ({ "soxi", "-s", path }, &samples);
        plektra::test::runProgram ({ "soxi", "-r", path }, &sampleRate);
        EXPECT_EQ (2, std::stoi (channels));
        EXPECT_EQ (44100, std::stoi (sampleRate));
        // The take runs from the start note to the stop: the blocks processed meanwhile.
        EXPECT_NEAR (static_cast<double> (recorded), std::stod (samples), 2.0 * block);
        // It carries the song, and none of the taps.
        std::string raw;
        ASSERT_EQ (0, plektra::test::runProgram ({ "sox", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-" }, &raw));
        std::vector<float> take (raw.size() / 4);
        std::memcpy (take.data(), raw.data(), take.size() * 4);
        ASSERT_GT (take.size(), 33075u);
        double energy = 0.0;
        int crossings = 0;
        // Past the Sieve's latency, which the heard position leaves silent at the start.
        ASSERT_LT (player->getLatency(), 11025);
        for (size_t i = 11025; i < 11025 + 22050; ++i)
        {
            energy += static_cast<double> (take[i]) * take[i];
            crossings += (take[i - 1] < 0.0f) != (take[i] < 0.0f);
        }
        EXPECT_GT (std::sqrt (energy / 22050.0), 0.01) << "the song is missing from the take";
        EXPECT_NEAR (330, crossings, 6) << "the take's music is not the song's 330 Hz";
    }
    CPKEffectManager::releaseInstance();
    CMBXResource::releaseInstance();
}

// Without a song the count-in's start note still starts the take, and nothing ends it but the
// user: the "playing" state with no song has no end for the automatic stop to reach. Five seconds
// of blocks (the manager's thread serves the transport meanwhile) give five seconds of take.
TEST (CPKAudioPlayerManager, CountInWithoutASongRecordsUntilTheUserStops)
{
    ScratchFolder scratch;
    TempFolder home (scratch.folder);
    const auto recordings = scratch.folder.getChildFile ("My Recordings");
    ASSERT_TRUE (recordings.createDirectory());

    CMBXResource::getInstance();
    auto* engine = CPKEffectManager::getInstance();
    engine->setMessagePoster ([] (std::function<void()>) {});
    {
        auto player = std::make_unique<CPKAudioPlayerManager> (engine, std::make_unique<CPKFakeTimeStretcher> (512));
        wireLikeStartUp (*engine, *player, recordings);
        CPKAudioProcessor processor;
        prepareProcessor (processor, *player, *engine, 256);

        player->toggleRecording();
        ASSERT_EQ (1, player->getRecordState());
        ASSERT_TRUE (player->isRecordingWithoutSong());
        ASSERT_TRUE (engine->isCountInArmed());

        TapFeeder feed { processor, *player };
        const long block = TapFeeder::block;
        long recorded = 0;
        for (int b = 0; b < 3000 && recorded < 5L * 44100; ++b)
        {
            if (feed.next())
            {
                recorded += block;
                // About the device's pace, so that the manager's thread sees the transport as it runs.
                std::this_thread::sleep_for (std::chrono::microseconds (500));
                ASSERT_EQ (2, player->getRecordState()) << "the take ended by itself after " << recorded << " frames";
            }
            else if (engine->isStartRecordingRequested())
                waitFor ([&] { return player->getRecordState() == 2; }, 5.0);
        }
        ASSERT_GE (feed.startedAt, 0) << "the count-in never started the take";
        player->stopRecording();
        player->stop();
        engine->setRecordingStarter ({});
        const auto filed = recordings.getChildFile ("My Recording 1.wav");
        ASSERT_TRUE (filed.existsAsFile()) << player->getLastRecordingReport();
        std::string samples;
        ASSERT_EQ (0, plektra::test::runProgram ({ "soxi", "-s", filed.getFullPathName().toStdString() }, &samples));
        EXPECT_NEAR (static_cast<double> (recorded), std::stod (samples), 2.0 * block);
    }
    CPKEffectManager::releaseInstance();
    CMBXResource::releaseInstance();
}
