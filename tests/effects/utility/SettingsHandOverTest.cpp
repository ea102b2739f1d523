#include "effects/utility/CMixer2chVst.h"
#include "effects/utility/CMixer5chVst.h"
#include "effects/utility/CNQFXMetronomeVst.h"
#include "effects/utility/CNQFXTunerVst.h"
#include "effects/utility/CountingStart.h"
#include "tests/effects/utility/UnitTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// The click track, the tuner, the count-in and the mixers while their settings change on other
// threads: each block takes the settings whole, so the sanitizer sees no race and the output stays
// finite. The extra calls are each unit's own entry points besides the parameters.

namespace
{
std::vector<short> gVoice (400, 12000);

struct Case
{
    const char* name;
    // Calls besides the parameters, made on the writer thread in round `round`.
    void (*extra) (AudioEffectX& unit, int round);
};

void metronomeExtra (AudioEffectX& unit, int round)
{
    auto& m = static_cast<CNQFXMetronomeVst&> (unit);
    m.setVoiceSample (round % CNQFXMetronomeVst::kNumVoices, round % 3 == 0 ? nullptr : gVoice.data(), 400);
    m.setParameter (CNQFXMetronomeVst::kStartSwitch, 1.0f);
}

void tunerExtra (AudioEffectX& unit, int round)
{
    auto& t = static_cast<CNQFXTunerVst&> (unit);
    t.setCalibration (410 + round % 71);
    if (round % 5 == 0)
        t.resetAnalysis();
}

void countInExtra (AudioEffectX& unit, int round)
{
    if (round % 2 == 0)
        unit.resume();
    else
        unit.suspend();
}

void mixerExtra (AudioEffectX& unit, int round)
{
    if (round % 7 == 0)
        static_cast<CMixerVstBase&> (unit).resetChannels (round % 13);
}

const Case kCases[] = {
    { "Metronome", metronomeExtra },
    { "Tuner", tunerExtra },
    { "CountingStart", countInExtra },
    { "Mixer2ch", mixerExtra },
    { "Mixer5ch", mixerExtra },
};

bool finite (const std::vector<std::vector<float>>& channels)
{
    for (const auto& c : channels)
        for (float x : c)
            if (! std::isfinite (x))
                return false;
    return true;
}
} // namespace

TEST (UtilitySettingsHandOver, ParametersSweptFromOtherThreadsWhileBlocksRun)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE (c.name);
        UnitEntry entry;
        for (auto& e : allUtilityUnits())
            if (e.name == c.name)
                entry = e;
        ASSERT_TRUE (entry.make) << "no such unit";
        auto unit = entry.make();
        unit->setSampleRate (44100.0f);
        unit->resume();
        const VstInt32 count = unit->getAeffect()->numParams;
        ASSERT_GT (count, 0);

        std::atomic<bool> stop { false };
        std::atomic<bool> bad { false };
        std::atomic<long> blocks { 0 };
        std::thread audio (
            [&]
            {
                BlockRunner runner (entry.inputs, entry.outputs, 128);
                // A decaying tap every quarter second over a 220 Hz tone: the count-in counts, the
                // tuner finds a note and the mixers meter something.
                auto signal = [] (int, long n) {
                    const long offset = n % 11025;
                    return 0.2f * std::sin (0.0313f * static_cast<float> (n)) + (offset < 300 ? 0.6f * std::exp (-offset / 60.0f) : 0.0f);
                };
                for (long start = 0; ! stop.load(); start += 128)
                {
                    if (! finite (runner.run (*unit, signal, start)))
                        bad = true;
                    blocks.fetch_add (1);
                }
            });
        std::thread reader (
            [&]
            {
                while (! stop.load())
                    for (VstInt32 p = 0; p < count; ++p)
                    {
                        float meter = 0.0f;
                        unit->vendorSpecific (kSelectorMeterValue, p, &meter, -1.0f);
                        if (! std::isfinite (unit->getParameter (p)) || ! std::isfinite (meter))
                            bad = true;
                    }
            });

        for (int round = 0; round < 40; ++round)
        {
            for (VstInt32 p = 0; p < count; ++p)
                for (float t : { 0.0f, 1.0f, 0.5f, 0.137f, 1.0f })
                    unit->setParameter (p, t);
            c.extra (*unit, round);
            const long seen = blocks.load();
            while (blocks.load() < seen + 1)
                std::this_thread::yield();
        }
        stop = true;
        audio.join();
        reader.join();
        EXPECT_FALSE (bad.load());
        EXPECT_GE (blocks.load(), 40);
    }
}
