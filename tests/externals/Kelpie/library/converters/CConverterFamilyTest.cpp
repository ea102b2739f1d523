/*
 * Checks the real converter members against figures written out by hand: factors, running rates,
 * gains, attenuations, tap counts, cut-offs and latencies. createConverterMember builds a member,
 * stagesOf exposes its stage and modulator pointers, and effectiveStage gives the design each
 * stage ought to follow, so the tests can hold object, design and expected number side by side.
 * The expected numbers stand apart from the library's own tables, so a deliberate change to a
 * member has to be made here as well.
 */
#include "externals/Kelpie/library/converters/CConverterFamily.h"
#include "externals/Kelpie/library/dsp/CDecimationFilter.h"
#include "externals/Kelpie/library/dsp/CDsdFilter.h"
#include "externals/Kelpie/library/dsp/CFscBase.h"
#include "externals/Kelpie/library/dsp/COversamplingSdm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using M = ConverterMember;

// Up and down of every member as the member tables give them.
struct Factors
{
    M id;
    unsigned up, down;
};
// The static_assert in the first test compares the number of rows with converterMemberCount, so a
// new member stops the build until it has a row here. Factors are in lowest terms: 48000 / 44100
// is written 160 / 147.
const Factors factors[] = {
    {M::CConverter44_1kHz_To_48kHz, 160, 147}, {M::CConverter44_1kHz_To_88_2kHz, 2, 1},
    {M::CConverter44_1kHz_To_96kHz, 320, 147}, {M::CConverter44_1kHz_To_176_4kHz, 4, 1},
    {M::CConverter44_1kHz_To_192kHz, 640, 147}, {M::CConverter48kHz_To_44_1kHz, 147, 160},
    {M::CConverter48kHz_To_88_2kHz, 147, 80}, {M::CConverter48kHz_To_176_4kHz, 147, 40},
    {M::CConverter88_2kHz_To_44_1kHz, 1, 2}, {M::CConverter88_2kHz_To_48kHz, 80, 147},
    {M::CConverter96kHz_To_44_1kHz, 147, 320}, {M::CConverter176_4kHz_To_44_1kHz, 1, 4},
    {M::CConverter176_4kHz_To_48kHz, 40, 147}, {M::CConverter192kHz_To_44_1kHz, 147, 640},
    {M::CConverter2_8MHz_To_44_1kHz, 1, 64}, {M::CConverter2_8MHz_To_48kHz, 5, 294},
    {M::CConverter2_8MHz_To_88_2kHz, 1, 32}, {M::CConverter2_8MHz_To_96kHz, 5, 147},
    {M::CConverter2_8MHz_To_176_4kHz, 1, 16}, {M::CConverter2_8MHz_To_192kHz, 10, 147},
    {M::CConverter5_6MHz_To_44_1kHz, 1, 128}, {M::CConverter5_6MHz_To_48kHz, 5, 588},
    {M::CConverter11_2MHz_To_44_1kHz, 1, 256}, {M::CConverter11_2MHz_To_48kHz, 5, 1176},
    {M::CConverter44_1kHz_To_2_8MHz, 64, 1}, {M::CConverter44_1kHz_To_5_6MHz, 128, 1},
    {M::CConverter44_1kHz_To_11_2MHz, 256, 1}, {M::CConverter48kHz_To_2_8MHz, 294, 5},
    {M::CConverter48kHz_To_5_6MHz, 588, 5}, {M::CConverter48kHz_To_11_2MHz, 1176, 5},
    {M::CConverter88_2kHz_To_2_8MHz, 32, 1}, {M::CConverter96kHz_To_2_8MHz, 147, 5},
    {M::CConverter176_4kHz_To_2_8MHz, 16, 1}, {M::CConverter192kHz_To_2_8MHz, 147, 10},
    {M::CConverter2_8MHz_To_5_6MHz, 2, 1}, {M::CConverter2_8MHz_To_11_2MHz, 4, 1},
    {M::CConverter5_6MHz_To_2_8MHz, 1, 2}, {M::CConverter11_2MHz_To_2_8MHz, 1, 4},
    {M::CConverter2_8MHz_To_176_4kHz_FastRolloff, 1, 16}, {M::CConverter2_8MHz_To_176_4kHz_SlowRolloff, 1, 16},
    {M::CConverter2_8MHz_To_192kHz_FastRolloff, 10, 147}, {M::CConverter2_8MHz_To_192kHz_SlowRolloff, 10, 147},
};

bool dsdRate (uint32_t r)
{
    // The lowest DSD rate in the table is 64 x 44100 = 2822400 and the highest PCM rate is 192000,
    // so one threshold parts the two.
    return r >= 2822400;
}

// A missing stage, a stage without a designer and a CDsdFilter all count as gain 1, so they leave
// the product over a chain unchanged.
double designerGain (CFirLpfBase* s)
{
    return s != nullptr && s->getDesigner() != nullptr && dynamic_cast<CDsdFilter*> (s) == nullptr ? s->getDesigner()->getGain() : 1.0;
}

// Decimation and DSD filters are asked for the taps they run themselves; for other stages the
// designer's length stands in. The pointer must not be null: both casts would give null and the
// last line would read through it.
unsigned tapsRun (CFirLpfBase* s)
{
    if (auto* d = dynamic_cast<CDecimationFilter*> (s))
        return d->getTaps();
    if (auto* f = dynamic_cast<CDsdFilter*> (s))
        return f->getTaps();
    return static_cast<unsigned> (s->getDesigner()->getLength());
}
} // namespace

TEST (ConverterFamily, EveryMemberRunsItsRatesFactorsGainsAndAttenuations)
{
    static_assert (sizeof (factors) / sizeof (factors[0]) == converterMemberCount);
    for (const auto& f : factors)
    {
        const ConverterRow& row = converterRow (f.id);
        SCOPED_TRACE (row.name);
        auto c = createConverterMember (f.id, 2);
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->getUpFactor(), f.up);
        EXPECT_EQ (c->getDownFactor(), f.down);
        // The output rate must come out whole: 44100 x 160 / 147 is exactly 48000.
        EXPECT_EQ (uint64_t {row.inputRate} * f.up % f.down, 0u);
        EXPECT_EQ (uint64_t {row.inputRate} * f.up / f.down, row.outputRate);
        EXPECT_EQ (c->getNumChannels(), 2);

        // Stage by stage the running rate stays whole, and the stage objects are the rows' kinds.
        const ConverterStages st = stagesOf (*c);
        // Holds the rate entering stage k, while gain collects the product of the stage gains so
        // far.
        uint64_t running = row.inputRate;
        double gain = 1.0;
        for (int k = 0; k < 3; ++k)
        {
            const StageDesign d = effectiveStage (f.id, k);
            if (d.kind == StageKind::none)
            {
                // A stage the design leaves out must be a null pointer in the object too, and it
                // changes neither rate nor gain.
                EXPECT_EQ (st.stage[k], nullptr);
                continue;
            }
            ASSERT_NE (st.stage[k], nullptr) << k;
            EXPECT_EQ (st.stage[k]->getUpFactor(), static_cast<unsigned> (d.up));
            EXPECT_EQ (st.stage[k]->getDownFactor(), static_cast<unsigned> (d.down));
            // The remainder is checked before the division below, which would drop a fraction and
            // could let wrong stage factors still end at the right rate.
            EXPECT_EQ (running * static_cast<uint64_t> (d.up) % static_cast<uint64_t> (d.down), 0u) << k;
            running = running * static_cast<uint64_t> (d.up) / static_cast<uint64_t> (d.down);
            gain *= designerGain (st.stage[k]);
            // Every length asked is odd, and of the form 8k + 1 for the decimators and interpolators
            // (77 taps of one member's first stage excepted).
            EXPECT_EQ (d.taps % 2, 1);
            if ((d.kind == StageKind::decimation || d.kind == StageKind::oversampling) && d.taps != 77)
            {
                EXPECT_EQ (d.taps % 8, 1) << k;
            }
            // A dsdFilter stage has its attenuation compared only through the design, in the loop
            // further down.
            if (d.kind != StageKind::dsdFilter)
            {
                EXPECT_DOUBLE_EQ (st.stage[k]->getDesigner()->getAttenuation(), d.attenuationDb) << k;
            }
        }
        // The modulator can raise the rate too, so its factor is the last step before the output
        // rate.
        if (st.sdm != nullptr)
            running *= st.sdm->getUpFactor();
        EXPECT_EQ (running, row.outputRate);

        const bool dsdIn = dsdRate (row.inputRate), dsdOut = dsdRate (row.outputRate);
        // Going into DSD halves the level and coming out doubles it, so a round trip gives 0.5 x
        // 2.0 = 1; conversions that stay within PCM or within DSD keep 1.
        const double expectedGain = dsdIn && ! dsdOut ? 2.0 : (! dsdIn && dsdOut ? 0.5 : 1.0);
        EXPECT_NEAR (gain, expectedGain, 1e-12);

        // Attenuation: 120 everywhere but the DSD-to-DSD stages and the variants' second stage.
        for (int k = 0; k < 3; ++k)
        {
            const StageDesign d = effectiveStage (f.id, k);
            double expected = 120.0;
            // This case has to come first: a dsdFilter stage also occurs where both rates are DSD,
            // as in 2.8 to 11.2 MHz, and there the next case would expect 60 instead of 35.
            if (d.kind == StageKind::dsdFilter)
                expected = 35.0;
            else if (dsdIn && dsdOut)
                expected = row.outputRate > row.inputRate ? 60.0 : 132.0;
            else if (row.variant && k == 1)
                expected = 138.0;
            if (d.kind != StageKind::none)
            {
                EXPECT_EQ (d.attenuationDb, expected) << k;
            }
        }
    }
}

TEST (ConverterFamily, LengthsActuallyRun)
{
    struct Case
    {
        M id;
        int stage;
        unsigned taps;
    };
    // Stages count from 0. The first three rows show the roll-off variants keeping the first-stage
    // length of the plain member, while the 1281-tap row is a variant's own second stage.
    const Case cases[] = {
        {M::CConverter2_8MHz_To_192kHz, 0, 73},
        {M::CConverter2_8MHz_To_192kHz_FastRolloff, 0, 73},
        {M::CConverter2_8MHz_To_192kHz_SlowRolloff, 0, 73},
        {M::CConverter5_6MHz_To_48kHz, 1, 249},
        {M::CConverter11_2MHz_To_48kHz, 1, 249},
        {M::CConverter48kHz_To_5_6MHz, 1, 273},
        {M::CConverter48kHz_To_11_2MHz, 1, 273},
        {M::CConverter2_8MHz_To_192kHz_FastRolloff, 1, 1281},
        {M::CConverter2_8MHz_To_176_4kHz_SlowRolloff, 1, 49},
        {M::CConverter2_8MHz_To_5_6MHz, 0, 73},
        {M::CConverter96kHz_To_44_1kHz, 0, 56449},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (converterRow (c.id).name);
        auto m = createConverterMember (c.id, 1);
        ASSERT_NE (m, nullptr);
        EXPECT_EQ (tapsRun (stagesOf (*m).stage[c.stage]), c.taps);
    }
}

TEST (ConverterFamily, RollOffVariantHoldsOnlyItsOwnSecondStage)
{
    auto fast = createConverterMember (M::CConverter2_8MHz_To_192kHz_FastRolloff, 2);
    auto plain = createConverterMember (M::CConverter2_8MHz_To_192kHz, 2);
    const ConverterStages f = stagesOf (*fast), p = stagesOf (*plain);
    const CFirLpfCoeffs* d = f.stage[1]->getDesigner();
    EXPECT_EQ (d->getLength(), 1281);
    EXPECT_EQ (d->getCutoff(), 44000);
    EXPECT_EQ (d->getAttenuation(), 138.0);
    const auto* a = dynamic_cast<CDecimationFilter*> (f.stage[0]);
    const auto* b = dynamic_cast<CDecimationFilter*> (p.stage[0]);
    // A cast gives null when the stage is of another kind, and the loop below would then read
    // through it.
    ASSERT_TRUE (a != nullptr && b != nullptr);
    for (unsigned i = 0; i < a->getTaps(); ++i)
        ASSERT_EQ (a->getCoefficients()[i], b->getCoefficients()[i]);
    // The second stage's delay is counted behind a 7 to 1 decimation. 1281 taps have their centre
    // at 640, so the sum is 36 + 640 x 7 = 4516 input frames.
    EXPECT_EQ (fast->getLatency(), 36u + d->getDelay() * 7u / 1u);
}

TEST (ConverterFamily, LatenciesFromTheStageDelays)
{
    struct Case
    {
        M id;
        unsigned latency;
    };
    // The terms follow the stages in order, each delay turned into input frames by the factors
    // before it. From 2.8 MHz to 44.1 kHz that is 36 + 224 + 3072 = 3332. Going up, whole-number
    // division drops fractions term by term: 48 + 7 / 2 + 2 / 8 = 48 + 3 + 0 = 51.
    const Case cases[] = {
        {M::CConverter44_1kHz_To_48kHz, 7680 / 160},
        {M::CConverter88_2kHz_To_44_1kHz, 96},
        {M::CConverter2_8MHz_To_44_1kHz, 36 + 28 * 8 + 96 * 32},
        {M::CConverter44_1kHz_To_2_8MHz, 48 + 7 / 2 + 2 / 8},
        {M::CConverter5_6MHz_To_2_8MHz, 8 + 52 * 2},
        {M::CConverter2_8MHz_To_5_6MHz, 36 + 4 + 16 / 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (converterRow (c.id).name);
        EXPECT_EQ (createConverterMember (c.id, 2)->getLatency(), c.latency);
    }
}

TEST (ConverterFamily, ChannelCountsChangeOnlyTheStagesChannels)
{
    auto one = createConverterMember (M::CConverter2_8MHz_To_44_1kHz, 1);
    auto two = createConverterMember (M::CConverter2_8MHz_To_44_1kHz, 2);
    for (int k = 0; k < 3; ++k)
    {
        const auto* a = dynamic_cast<CDecimationFilter*> (stagesOf (*one).stage[k]);
        const auto* b = dynamic_cast<CDecimationFilter*> (stagesOf (*two).stage[k]);
        // This member must have decimation filters in all three places; a null here would break
        // the comparisons below.
        ASSERT_TRUE (a != nullptr && b != nullptr);
        EXPECT_EQ (a->getChannelCount(), 1u);
        EXPECT_EQ (b->getChannelCount(), 2u);
        for (unsigned i = 0; i < a->getTaps(); ++i)
            ASSERT_EQ (a->getCoefficients()[i], b->getCoefficients()[i]);
    }
    // Chains that chunk through the two-channel buffer refuse more channels; the one-stage ones run.
    EXPECT_EQ (createConverterMember (M::CConverter2_8MHz_To_44_1kHz, 3), nullptr);
    EXPECT_EQ (createConverterMember (M::CConverter44_1kHz_To_2_8MHz, 3), nullptr);
    // Zero channels are refused just like too many.
    EXPECT_EQ (createConverterMember (M::CConverter44_1kHz_To_2_8MHz, 0), nullptr);
    EXPECT_NE (createConverterMember (M::CConverter44_1kHz_To_48kHz, 3), nullptr);
    // Each factory serves one kind of output and returns null for a member of the other kind, even
    // though two channels would be fine.
    EXPECT_EQ (createPcmOutputMember (M::CConverter44_1kHz_To_2_8MHz, 2), nullptr);
    EXPECT_EQ (createDsdOutputMember (M::CConverter44_1kHz_To_48kHz, 2), nullptr);
}

TEST (ConverterFamily, EffectiveCutOffsFollowTheRunningRate)
{
    // The 44.1 kHz to 2.8 MHz member taking 88.2 kHz input cuts twice as high.
    const StageDesign s1 = effectiveStage (M::CConverter44_1kHz_To_2_8MHz, 0);
    const StageDesign s2 = effectiveStage (M::CConverter44_1kHz_To_2_8MHz, 1);
    // cutoff / rate is a fraction of the running rate, so multiplying by another rate gives the
    // cut-off in hertz there. The fraction is 0.5 here, which makes 44100 Hz of an 88200 Hz input.
    EXPECT_DOUBLE_EQ (s1.cutoff * 88200.0 / s1.rate, 44100.0);
    // The second stage sees the input rate already doubled by the first, hence 88200 x 2.
    EXPECT_DOUBLE_EQ (s2.cutoff * (88200.0 * 2) / s2.rate, 82000.0);
    const StageDesign e = effectiveStage (M::CConverter11_2MHz_To_44_1kHz, 1);
    // 705600 Hz is 11289600 / 16, and the design's fraction is applied to that rate.
    EXPECT_DOUBLE_EQ (e.cutoff * 705600.0 / e.rate, 39625.0);
    auto up = createConverterMember (M::CConverter2_8MHz_To_11_2MHz, 1);
    const auto* dsdFilter = dynamic_cast<CDsdFilter*> (stagesOf (*up).stage[0]);
    ASSERT_NE (dsdFilter, nullptr);
    EXPECT_EQ (dsdFilter->getTaps(), 73u);
    EXPECT_EQ (dsdFilter->getDesigner()->getCutoff(), 68000);
    // The cast also gives null when there is no modulator, so this rules out the oversampling type
    // and tells nothing else about it.
    EXPECT_EQ (dynamic_cast<COversamplingSdm*> (stagesOf (*up).sdm), nullptr);
}
