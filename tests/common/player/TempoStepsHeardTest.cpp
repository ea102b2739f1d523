// The tempo knob turned step by step while a song plays, as its Down key turns it: the program's
// engine with the Sieve unit in the music path or out of it, the library's stretcher, blocks as a
// device asks for them. Each step reaches the running stretcher as it is: no digital silence, and
// the music goes on from where it was at the new tempo, neither jumping nor held.

#include "PlayerTestUtil.h"

#include "common/engine/CPKEffectManager.h"
#include "common/player/CPKAudioPlayerFactory.h"
#include "common/timepitch/CPKRubberBandStretcher.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "marlow_juce/common/CMBXResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace playertest;

namespace
{
// A sweep whose pitch tells the moment of the song that is heard: 300 Hz climbing 100 Hz a second.
constexpr double sweepFrom = 300.0, sweepRate = 100.0, sweepSeconds = 8.0;

std::vector<float> pitchSweep (double amplitude)
{
    std::vector<float> x (static_cast<size_t> (sweepSeconds * rate));
    const double twoPi = 2.0 * std::acos (-1.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        x[i] = static_cast<float> (amplitude * std::sin (twoPi * (sweepFrom * t + 0.5 * sweepRate * t * t)));
    }
    return x;
}

// The song moment (seconds) the sweep's pitch says is heard over `n` frames from `at`: its
// frequency from the span of the rising zero crossings (placed between samples), NaN where it is
// too quiet to tell.
double songMomentAt (const std::vector<float>& x, long at, long n)
{
    double first = -1.0, last = -1.0, energy = 0.0;
    int crossings = 0;
    for (long i = std::max (1L, at); i < at + n && i < static_cast<long> (x.size()); ++i)
    {
        const float a = x[static_cast<size_t> (i - 1)], b = x[static_cast<size_t> (i)];
        energy += static_cast<double> (b) * b;
        if (a < 0.0f && b >= 0.0f)
        {
            const double where = static_cast<double> (i - 1) + a / (a - b);
            if (first < 0.0)
                first = where;
            last = where;
            ++crossings;
        }
    }
    if (crossings < 10 || energy < 0.01 * static_cast<double> (n))
        return std::nan ("");
    const double hz = (crossings - 1) / (last - first) * rate;
    return (hz - sweepFrom) / sweepRate;
}

// The longest run of frames, from `from` on, where both channels are digital zero.
long longestZeroRun (const std::vector<float>& l, const std::vector<float>& r, long from)
{
    long longest = 0, run = 0;
    for (size_t i = static_cast<size_t> (std::max (0L, from)); i < l.size(); ++i)
    {
        run = l[i] == 0.0f && r[i] == 0.0f ? run + 1 : 0;
        longest = std::max (longest, run);
    }
    return longest;
}

long firstAudible (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs (x[i]) > 1e-3f)
            return static_cast<long> (i);
    return -1;
}

// The program's engine with every guitar module out of the way, the Sieve unit on or off.
struct SieveEngine
{
    explicit SieveEngine (bool sieveOn)
    {
        CMBXResource::getInstance();
        engine = CPKEffectManager::getInstance();
        engine->setMessagePoster ([] (std::function<void()>) {});
        for (int m = 0; m < 9; ++m)
            engine->setModuleBypassed (m, true);
        if (sieveOn)
            engine->enableSieve (true);
        else
            engine->bypassSieve (true);
    }
    ~SieveEngine()
    {
        CPKEffectManager::releaseInstance();
        CMBXResource::releaseInstance();
    }
    CPKEffectManager* engine = nullptr;
};
} // namespace

// From tempo 100 % down to 80 % in twenty steps of 1 %, at the pace of a key's presses and once a
// block, with the Sieve unit in the music path and out of it.
TEST (TempoStepsHeard, EachStepGoesOnWithoutSilenceOrJump)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("sweep.wav");
    {
        // On the left alone: the Sieve takes out what sounds in the middle, and leaves this whole.
        const auto left = pitchSweep (0.5), right = std::vector<float> (left.size(), 0.0f);
        writeFloatWav (file, left, right);
    }
    struct Case
    {
        const char* name;
        bool sieve;
        int stepFrames; // output frames between two steps
    };
    const Case cases[] = {
        { "key pace, Sieve off", false, 4410 },
        { "key pace, Sieve on", true, 4410 },
        { "every block, Sieve off", false, 512 },
        { "every block, Sieve on", true, 512 },
    };
    constexpr int steps = 20;
    constexpr int before = 44100, after = 44100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SieveEngine engine (c.sieve);
        auto stretcher = std::make_unique<CPKRubberBandStretcher> (2, rate, 512);
        const auto* library = stretcher.get();
        auto p = std::make_unique<CPKAudioPlayerManager> (engine.engine, std::move (stretcher));
        auto input = openSongFile (file.getFullPathName());
        ASSERT_NE (input, nullptr);
        const juce::Uuid id;
        p->loadInput (std::move (input), nullptr, id, id, false);
        ASSERT_TRUE (waitFor ([&] { return ! p->hasPendingSong(); }) && waitForReadAhead (*p));
        p->setTempoChangeEnabled (true);
        p->setTempo (1.0);
        p->setPosition (0.0);
        ASSERT_TRUE (waitForReadAhead (*p));
        p->startRecordingAndPlay();

        // The tempo of every output frame, as the steps set it.
        std::vector<float> left, right;
        std::vector<double> tempoOf;
        const auto playFor = [&] (int frames) {
            float l[512], r[512];
            float* o[] = { l, r };
            for (int done = 0; done < frames;)
            {
                const int n = std::min (512, frames - done);
                // A block that meets the manager's thread at work is silent and moves nothing, as
                // on a device: it is asked for again.
                const auto skipped = p->getSkippedBlocks();
                p->processAudioBlock (o, n);
                if (p->getSkippedBlocks() != skipped)
                    continue;
                left.insert (left.end(), l, l + n);
                right.insert (right.end(), r, r + n);
                tempoOf.insert (tempoOf.end(), static_cast<size_t> (n), p->getTempo());
                done += n;
                // The thread's time to read ahead, which a device's real time would give it.
                if (p->getPlainRingFill() < 12000)
                    waitFor ([&] { return p->getPlainRingFill() >= 12000 || p->isReadAheadAtEnd(); }, 2.0);
            }
        };
        playFor (before);
        for (int s = 1; s <= steps; ++s)
        {
            p->setTempo (1.0 - 0.01 * s);
            playFor (c.stepFrames);
        }
        playFor (after);

        const long heardFrom = firstAudible (left);
        ASSERT_GE (heardFrom, 0) << "nothing was heard";
        const long zeros = longestZeroRun (left, right, heardFrom);
        EXPECT_LE (zeros, 4) << "the music fell to digital zero for " << zeros << " frames while the tempo stepped";
        EXPECT_EQ (0, library->getShortfallFrames()) << "the stretcher ran out of music";

        // The song moment heard, every 50 ms from a second in, against the one the tempo of each
        // frame since then carries the music to.
        const long window = 2048, from = heardFrom + 22050;
        const double startMoment = songMomentAt (left, from, window);
        ASSERT_FALSE (std::isnan (startMoment));
        double expected = startMoment, worst = 0.0;
        long worstAt = from;
        for (long at = from; at + window < static_cast<long> (left.size()); at += 2205)
        {
            const double heard = songMomentAt (left, at, window);
            if (at > from)
                for (long k = at - 2205; k < at; ++k)
                    expected += tempoOf[static_cast<size_t> (k)] / rate;
            ASSERT_FALSE (std::isnan (heard)) << "no sweep heard at output frame " << at;
            if (std::fabs (heard - expected) > std::fabs (worst))
            {
                worst = heard - expected;
                worstAt = at;
            }
        }
        std::printf ("%-24s longest digital zero %ld frames, stretcher short %lld frames, song moment off by at most %.1f ms "
                     "(output frame %ld)\n",
                     c.name, zeros, static_cast<long long> (library->getShortfallFrames()), worst * 1000.0, worstAt);
        // The library's own lag puts a new tempo some 5000 frames late into what is heard (20-25 ms
        // of song over the twenty steps); a seek or a restart of the stretcher would put the music
        // a read-ahead's latency (186 ms) off, or hold it.
        EXPECT_LT (std::fabs (worst), 0.040) << "the music heard left the song's moment the tempo carries it to";
        EXPECT_NEAR (0.8, p->getTempo(), 1e-9);
        p.reset();
    }
}
