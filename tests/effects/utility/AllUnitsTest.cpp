#include "tests/effects/utility/UnitTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks that hold for every unit: silence stays silent, nothing turns into NaN or Inf, and the
// output stays bounded at every rate and block size the program uses.
TEST (UtilityUnits, SilenceStaysSilentAtEveryRateAndBlockSize)
{
    for (const auto& entry : allUtilityUnits())
        for (float rate : { 44100.0f, 48000.0f, 96000.0f })
            for (int block : { 64, 256, 1024 })
            {
                SCOPED_TRACE (entry.name + " " + std::to_string (rate) + " " + std::to_string (block));
                auto unit = entry.make();
                unit->setSampleRate (rate);
                unit->setBlockSize (block);
                // An armed count-in plays its accented click once on start; silence here means unarmed.
                if (entry.name != "CountingStart")
                    unit->resume();
                BlockRunner runner (entry.inputs, entry.outputs, block);
                for (long start = 0; start < 48000; start += block)
                {
                    const auto& out = runner.run (*unit, [] (int, long) { return 0.0f; }, start);
                    for (int c = 0; c < entry.outputs; ++c)
                        for (float v : out[static_cast<std::size_t> (c)])
                            ASSERT_EQ (v, 0.0f);
                }
            }
}

TEST (UtilityUnits, LoudInputStaysFiniteAndBounded)
{
    for (const auto& entry : allUtilityUnits())
        for (float rate : { 44100.0f, 48000.0f, 96000.0f })
            for (int block : { 64, 256, 1024 })
            {
                SCOPED_TRACE (entry.name + " " + std::to_string (rate) + " " + std::to_string (block));
                auto unit = entry.make();
                unit->setSampleRate (rate);
                unit->setBlockSize (block);
                unit->resume();
                BlockRunner runner (entry.inputs, entry.outputs, block);
                // A loud chirp with a full-scale step and denormal-sized samples mixed in.
                auto signal = [rate] (int c, long n) {
                    if (n % 997 == 0)
                        return 1e-39f;
                    const double t = n / rate;
                    return static_cast<float> ((n / 5000) % 2 == 0 ? 0.95 * std::sin (2 * M_PI * (50 + 2000 * t) * t + c) : -1.0);
                };
                float peak = 0.0f;
                for (long start = 0; start < static_cast<long> (rate); start += block)
                {
                    const auto& out = runner.run (*unit, signal, start);
                    for (int c = 0; c < entry.outputs; ++c)
                        for (float v : out[static_cast<std::size_t> (c)])
                        {
                            ASSERT_TRUE (std::isfinite (v));
                            peak = std::fmax (peak, std::fabs (v));
                        }
                }
                EXPECT_LT (peak, 8.0f); // the program level's +15 dB is the largest gain here
            }
}
