#include "tests/effects/pedal/PedalTestSupport.h"

#include "effects/pedal/CNQFXPdlWahAldorWahVst.h"

#include <cmath>

using namespace pedaltest;

namespace
{
// Two plucks a quarter second apart, each decaying, then digital silence from 0.6 s.
float plucks (long n)
{
    if (n >= 26460)
        return 0.0f;
    const long start = n < 11025 ? 0 : 11025;
    const double t = static_cast<double> (n - start) / 44100.0;
    const double f = start == 0 ? 110.0 : 164.8;
    return static_cast<float> (0.5 * std::exp (-8.0 * t)
                               * (std::sin (2.0 * 3.141592653589793 * f * t) + 0.4 * std::sin (2.0 * 3.141592653589793 * 3.0 * f * t)));
}
} // namespace

// The pedal glides from its construction value onto the setting and then rests, so the gliding and
// the resting paths both run, and a block edge may fall anywhere in either; the samples must not
// depend on where the edges fall.
TEST (WahBlockSplit, AldorWahOutputDoesNotDependOnBlockSize)
{
    struct Setting
    {
        float manual, type;
    };
    for (const Setting setting : {Setting{75.0f, 1.0f}, Setting{10.0f, 0.0f}})
    {
        SCOPED_TRACE (testing::Message() << "manual " << setting.manual << " type " << setting.type);
        auto reference = make (3);
        setValue (*reference, CNQFXPdlWahAldorWahVst::kManual, setting.manual);
        setValue (*reference, CNQFXPdlWahAldorWahVst::kType, setting.type);
        const long frames = 2 * 44100;
        const auto expected = runInPlace (*reference, frames, 256, plucks, 0.3f);
        ASSERT_GT (std::fabs (expected[2000]), 0.0f);
        ASSERT_LT (std::fabs (expected.back()), 1e-4f);
        for (const int block : {1, 2, 3, 63, 64, 65, 1000})
        {
            SCOPED_TRACE (testing::Message() << "block " << block);
            auto unit = make (3);
            setValue (*unit, CNQFXPdlWahAldorWahVst::kManual, setting.manual);
            setValue (*unit, CNQFXPdlWahAldorWahVst::kType, setting.type);
            const auto out = runInPlace (*unit, frames, block, plucks, 0.3f);
            ASSERT_EQ (out.size(), expected.size());
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ (out[i], expected[i]) << "sample " << i;
        }
    }
}
