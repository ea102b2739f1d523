#include "effects/framework/PlannedTaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// What a block routine would do per sample: the target, the read point from the glide's value
// before the step, the step.
struct Sample
{
    std::int32_t back;
    float fraction;
};

float targetAt (int n) { return 0.25f + 0.001f * static_cast<float> (n % 97); }
float glideStep (float s, float t) { return 0.9f * s + 0.1f * t; }
Sample pointOf (float before) { return { static_cast<std::int32_t> (before * 1000.0f), before * 1000.0f - static_cast<float> (static_cast<std::int32_t> (before * 1000.0f)) }; }
} // namespace

// The planned stretches hand each sample the read point, and leave the glide where, a loop doing
// it all per sample would: for blocks shorter than a stretch, of whole stretches and in between.
TEST (PlannedTaps, EachSampleGetsThePointOfThePerSampleLoop)
{
    for (const int frames : { 0, 1, 31, 32, 33, 64, 100, 257 })
    {
        SCOPED_TRACE (frames);
        std::vector<Sample> want;
        float s = 0.5f;
        for (int n = 0; n < frames; ++n)
        {
            want.push_back (pointOf (s));
            s = glideStep (s, targetAt (n));
        }

        int next = 0; // the next sample whose target is asked for
        auto shapes = [&] (int n, float* target)
        {
            for (int i = 0; i < n; ++i)
                target[i] = targetAt (next++);
        };
        auto points = [] (int n, const float* before, std::int32_t* back, float* fraction)
        {
            for (int i = 0; i < n; ++i)
            {
                const Sample p = pointOf (before[i]);
                back[i] = p.back;
                fraction[i] = p.fraction;
            }
        };
        std::vector<Sample> got;
        auto body = [&] (int start, int n, const std::int32_t* back, const float* fraction, auto& stepNext)
        {
            EXPECT_EQ (start, static_cast<int> (got.size()));
            for (int j = 0; j < n; ++j)
            {
                got.push_back ({ back[j], fraction[j] });
                stepNext (j);
            }
        };
        const float end = runPlannedStretches<32> (frames, 0.5f, shapes, glideStep, points, body);
        ASSERT_EQ (got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ (got[i].back, want[i].back) << i;
            EXPECT_EQ (got[i].fraction, want[i].fraction) << i;
        }
        EXPECT_EQ (end, s);
        EXPECT_EQ (next, frames);
    }
}
