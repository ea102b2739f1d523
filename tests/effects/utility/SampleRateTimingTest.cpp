/*
 * Runs the metronome, noise reduction and tuner at three sample rates and checks that their timing
 * stays the same in seconds. The two helpers build a new unit per call, set its rate, feed it a
 * sine computed from n / rate and return the time of the first event. They return -1 if none
 * comes, which the tests reject with ASSERT_GT. The metronome test collects click starts itself.
 */
#include "effects/utility/CNQFXMetronomeVst.h"
#include "effects/utility/CNQFXNoiseReductionVst.h"
#include "effects/utility/CNQFXTarnVst.h"
#include "tests/effects/utility/UnitTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Units that count time in samples keep their times in seconds at every device rate.

namespace
{
constexpr float kRates[] = { 44100.0f, 48000.0f, 96000.0f };
constexpr double kPi = 3.14159265358979323846;

// Seconds from the end of a loud burst until the gate has closed half way on a quiet tone.
double gateHalfCloseSeconds (float rate)
{
    CNQFXNoiseReductionVst unit (nullptr);
    unit.setSampleRate (rate);
    unit.loadDefaults();
    const long burst = static_cast<long> (0.3 * rate);
    const long total = static_cast<long> (1.5 * rate);
    std::vector<float> in (64), key (64), out (64);
    float* inputs[2] = { in.data(), key.data() };
    float* outputs[1] = { out.data() };
    for (long start = 0; start < total; start += 64)
    {
        for (long i = 0; i < 64; ++i)
        {
            const long n = start + i;
            // The tone after the burst is 5000 times weaker, about 74 dB down, which is low enough
            // for the gate to close on it.
            const double amp = n < burst ? 0.5 : 0.0001;
            in[static_cast<size_t> (i)] = static_cast<float> (amp * std::sin (2.0 * kPi * 220.0 * n / rate));
            key[static_cast<size_t> (i)] = in[static_cast<size_t> (i)];
        }
        unit.processReplacing (inputs, outputs, 64);
        for (long i = 0; i < 64; ++i)
        {
            const long n = start + i;
            const float x = in[static_cast<size_t> (i)];
            // Samples near a zero crossing are skipped, because dividing by a tiny input gives no
            // usable ratio; with a peak of 0.0001, just the tops of the wave above 0.00008 count.
            if (n > burst && std::fabs (x) > 0.00008f && std::fabs (out[static_cast<size_t> (i)] / x) < 0.5f)
                return static_cast<double> (n - burst) / rate;
        }
    }
    return -1.0;
}

// Seconds until the tuner's analysis first confirms a span (once per DB Update Time).
double firstSpanSeconds (float rate)
{
    CNQFXTarnVst unit (nullptr);
    unit.setSampleRate (rate);
    unit.loadDefaults();
    float x = 0.0f, y = 0.0f;
    float* in[1] = { &x };
    float* out[1] = { &y };
    const long total = static_cast<long> (0.2 * rate);
    for (long n = 0; n < total; ++n)
    {
        x = static_cast<float> (0.5 * std::sin (2.0 * kPi * 110.0 * n / rate));
        // One frame per call lets the state be read after every frame. Blocks of 64 could report
        // up to 63 frames late, at 44100 Hz about 1.4 ms or 0.07 of an update, more than the test
        // tolerates.
        unit.processReplacing (in, out, 1);
        if (unit.getPitchState().measuredSpan != 0.0f)
            return static_cast<double> (n) / rate;
    }
    return -1.0;
}
} // namespace

TEST (SampleRateTiming, MetronomeClicksKeepTheirTimesAtEveryRate)
{
    for (float rate : kRates)
    {
        SCOPED_TRACE (rate);
        CNQFXMetronomeVst m (nullptr);
        std::vector<short> click (100, 1000);
        for (int v = 0; v < 8; ++v)
            m.setVoiceSample (v, click.data(), 100);
        m.setSampleRate (rate);
        vendorSetValue (m, CNQFXMetronomeVst::kStartSwitch, 1.0f);
        std::vector<float> out (256);
        float* op = out.data();
        std::vector<long> starts;
        float previous = 0.0f;
        const long total = static_cast<long> (10.0f * rate);
        for (long s = 0; s < total; s += 256)
        {
            m.processReplacing (nullptr, &op, 256);
            for (int i = 0; i < 256; ++i)
            {
                if (out[static_cast<size_t> (i)] != 0.0f && previous == 0.0f)
                    starts.push_back (s + i);
                previous = out[static_cast<size_t> (i)];
            }
        }
        // 120 beats a minute: one click every half second.
        ASSERT_GE (starts.size(), 19u);
        // Covers the clicks from 0 to 9 seconds. The number found is checked as a minimum because
        // the last block may run over: at 44100 Hz it ends at frame 441088, past the click due at
        // 441000.
        for (size_t k = 0; k < 19; ++k)
            EXPECT_NEAR (static_cast<double> (starts[k]) / rate, 0.5 * static_cast<double> (k), 2.0 / rate) << k;
    }
}

TEST (SampleRateTiming, NoiseReductionReleaseTakesTheSameTimeAtEveryRate)
{
    const double reference = gateHalfCloseSeconds (44100.0f);
    ASSERT_GT (reference, 0.0) << "the gate closes on the quiet tone";
    for (float rate : kRates)
    {
        SCOPED_TRACE (rate);
        const double t = gateHalfCloseSeconds (rate);
        ASSERT_GT (t, 0.0);
        EXPECT_NEAR (t, reference, 0.05 * reference);
    }
}

TEST (SampleRateTiming, TunerUpdateScheduleKeepsItsTimeAtEveryRate)
{
    // Spans are confirmed only at the updates, every 20 ms by default, whatever the rate.
    for (float rate : kRates)
    {
        SCOPED_TRACE (rate);
        const double t = firstSpanSeconds (rate);
        ASSERT_GT (t, 0.0) << "a 110 Hz tone gives a span";
        // A span confirmed at 60 ms would give 3.0. The tolerance of 0.05 updates is 1 ms, about
        // 44 frames at 44100 Hz, so a schedule counted in fixed frames would miss the whole
        // numbers at other rates.
        const double updates = t / 0.020;
        EXPECT_NEAR (updates, std::round (updates), 0.05) << t;
    }
}
