#include "effects/modulation/CNQFXModTalkModVst.h"
#include "effects/modulation/ModulationModelFactory.h"
#include "effects/framework/X86Conversions.h"
#include "tests/effects/delay/ModDelayTestSupport.h"
#include "tests/effects/modulation/SectionGains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace moddelaytest;

namespace
{
const CNQFXModTalkModVst& talkOf (const std::unique_ptr<CNQFXVst>& u)
{
    return dynamic_cast<const CNQFXModTalkModVst&> (*u);
}
} // namespace

// At DEPTH 0 the key moves nothing: the stages are fixed state-variable filters.
TEST (TalkModSignal, FiltersAtDepthZeroMatchFreqzOfTheirSections)
{
    struct Case
    {
        int type;
        const char* what;
    };
    for (const Case& c : { Case { 10, "FILTRON" }, Case { 11, "TALK MOD" } })
    {
        SCOPED_TRACE (c.what);
        float damping = 0.0f, f[4] = {};
        auto make = [&]
        {
            auto unit = createModulationModel (c.type, nullptr);
            setValue (*unit, 1, 0.0f);
            Signal settle;
            for (auto& ch : settle.in)
                ch.assign (44100, 0.0f);
            runUnit (*unit, settle, 44100, 256, {}); // the smoothed damping and manual settle
            const auto& st = talkOf (unit).inspectState();
            damping = st.r.dampingSmoothed;
            for (int k = 0; k < 4; ++k)
                f[k] = st.r.stageCoefficient[k];
            return unit;
        };
        // A quiet tone: the resonances stay below the clamps.
        const auto gains = sectiongains::measure (make, sectiongains::kFrequencies, 0, 0.02f);
        std::ostringstream head;
        head.precision (9);
        if (c.type == 10)
            head << "svf 0 1 " << damping << " " << f[2]; // input 1 through stage 3's low-pass
        else
            head << "svf 0.1875 0 " << damping << " " << f[0] << " " << f[1] << " " << f[2] << " " << f[3];
        EXPECT_LT (sectiongains::freqzDifference (head.str(), sectiongains::kFrequencies, gains), 1e-4);
    }
}

// A loud key drives the envelope up to the top of its range: UP puts the sweep at its end, DOWN at
// its start. At exactly 1.0 the envelope converts to INT32_MIN, which reads 1 with UP and 0 with
// DOWN (plus 0x7FFFFFFF), never an undefined conversion.
TEST (TalkModSignal, FullEnvelopeLandsAtTheEndsOfTheSweep)
{
    EXPECT_EQ (truncateToInt32 (1.0f * 2147483648.0f), INT32_MIN);
    EXPECT_EQ (phaseMagnitude (wrappingAdd (truncateToInt32 (1.0f * 2147483648.0f), 0)), 1.0f);
    EXPECT_LT (phaseMagnitude (wrappingAdd (truncateToInt32 (1.0f * 2147483648.0f), 0x7FFFFFFF)), 1e-9f);
    EXPECT_EQ (truncateToInt32 (std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
    EXPECT_EQ (truncateToInt32 (-2147483648.0f), INT32_MIN);
    EXPECT_EQ (truncateToInt32 (-1.5f), -1);
    EXPECT_EQ (roundToInt32 (2.5f), 2);
    EXPECT_EQ (roundToInt32 (3.5f), 4);
    EXPECT_EQ (roundToInt32 (-2.5f), -2);
    EXPECT_EQ (roundToInt32 (3e9f), INT32_MIN);
    EXPECT_EQ (wrappingAdd (INT32_MAX, 1), INT32_MIN);

    for (float polarity : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (polarity);
        auto unit = createModulationModel (10, nullptr);
        setValue (*unit, 5, 100.0f); // SENS
        setValue (*unit, 1, 100.0f); // DEPTH
        setValue (*unit, 0, 0.0f);   // the fastest attack
        setValue (*unit, 4, polarity);
        const long n = 3 * 44100;
        Signal s;
        for (auto& ch : s.in)
            ch.assign (static_cast<std::size_t> (n), 0.0f);
        for (long i = 0; i < n; ++i)
            s.in[2][static_cast<std::size_t> (i)] = (i % 20) < 10 ? 0.9f : -0.9f; // loud, well above HpfFc
        runUnit (*unit, s, n, 256, {});
        const auto& st = talkOf (unit).inspectState();
        EXPECT_GT (st.r.keyEnvelope, 0.9999f);
        EXPECT_NEAR (st.r.stageCoefficient[2], polarity == 0.0f ? 0.69934088f : 0.01199341f, 2e-5f);
    }
}

// TYPE values beyond the list (program files, downloads) look no vowel up.
TEST (TalkModSignal, VowelPairOutsideTheListKeepsTheVowels)
{
    auto unit = createModulationModel (11, nullptr);
    const auto before = talkOf (unit).inspectState().p;
    for (float type : { 10.0f, -1.0f, 1e9f })
    {
        setValue (*unit, 2, type);
        const auto& after = talkOf (unit).inspectState().p;
        for (int k = 1; k < 4; ++k)
        {
            EXPECT_EQ (after.sweepStart[k], before.sweepStart[k]);
            EXPECT_EQ (after.sweepEnd[k], before.sweepEnd[k]);
        }
    }
    setValue (*unit, 2, 0.0f); // "A-E"
    EXPECT_EQ (talkOf (unit).inspectState().p.sweepStart[2], CNQFXModTalkModVst::kVowelCoefficients[0][2]);
    EXPECT_EQ (talkOf (unit).inspectState().p.sweepEnd[2], CNQFXModTalkModVst::kVowelCoefficients[1][2]);
}
