/*
 * Sets parameters on freshly built amp units and checks the coefficient set that comes back,
 * mostly without running audio. The anonymous namespace holds the model numbers and the helpers
 * that fetch a bass section, compare it with worked values and compare whole sets bit for bit. Two
 * families are told apart: models below kKestrel take the stack from a bass curve and use middle
 * and treble as mix weights, while the last three redesign the stack from the knobs. Only the
 * defaults test processes blocks, because it also looks at the signal state.
 */
#include "AmpTestSupport.h"

#include <cstring>

// The models' tone-control mappings, bass curves and defaults, and the designed tone stack.

namespace
{
// These numbers go straight to the model factory, so they must follow its order. The order carries
// meaning too: the sample rate test uses type < kKestrel to pick out the curve models.
enum : int
{
    kFennel = 0,
    kFennelTb = 1,
    kJuniper = 2,
    kJuniperTb = 3,
    kIsleBlues = 4,
    kIsle68P = 5,
    kIsle80S = 6,
    kIsle90S = 7,
    kIsleModern = 8,
    kGorge = 9,
    kPrairie = 10,
    kAtelierOd = 11,
    kAtelierCl = 12,
    kEbon = 13,
    kBurlap1X12 = 14,
    kBurlap4X10 = 15,
    kKestrel = 16,
    kQuarry = 17,
    kRapture = 18
};

// Builds a new unit for each call, so the other controls stand at their defaults and no earlier
// bass setting can influence the result.
AmpBiquad bassAt (int type, float bass)
{
    auto unit = amptest::make (type);
    unit->setValue (CNQFXAmpVst::kBass, bass);
    return unit->currentCoefficients().toneStack;
}

// The section's numerator is g, 0, -g, so one gain describes it. b1 must be exactly zero; the
// other values may differ by the few units in the last place that EXPECT_FLOAT_EQ allows.
void expectStack (const AmpBiquad& s, float g, float a1, float a2)
{
    EXPECT_FLOAT_EQ (s.b0, g);
    EXPECT_EQ (s.b1, 0.0f);
    EXPECT_FLOAT_EQ (s.b2, -g);
    EXPECT_FLOAT_EQ (s.a1, a1);
    EXPECT_FLOAT_EQ (s.a2, a2);
}

// Coefficients compared as bits, the hand-over counters left out.
bool sameCoefficients (AmpCoefficients a, AmpCoefficients b)
{
    // The counters depend on how a unit reached its settings, not on the settings, so two equal
    // designs may disagree in them. Both arguments are copies, so clearing them leaves the
    // caller's sets alone. A new counter in AmpCoefficients has to be cleared here as well, since
    // memcmp covers the whole struct.
    a.fullResetSerial = b.fullResetSerial = 0;
    a.prePowerResetSerial = b.prePowerResetSerial = 0;
    a.powerResetSerial = b.powerResetSerial = 0;
    a.feedbackResetSerial = b.feedbackResetSerial = 0;
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}
} // namespace

TEST (CNQFXAmpModels, BassCurveWorkedValues)
{
    // Step 50 lies three quarters from the row at 44 to the row at 52.
    expectStack (bassAt (kEbon, 50), 0.00225198944f, 1.98376012f, -0.983777821f);
    // The same numbers as the line before: at this step the two models give one curve, while
    // kAtelierCl has its own.
    expectStack (bassAt (kAtelierOd, 50), 0.00225198944f, 1.98376012f, -0.983777821f);
    expectStack (bassAt (kAtelierCl, 50), 0.00681093521f, 1.91445386f, -0.914987087f);
    // Isle family: segment 48..64 with f = 0.125.
    expectStack (bassAt (kIsle68P, 50), 0.013616649f, 1.9617367f, -0.9618539f);
    expectStack (bassAt (kIsleBlues, 50), 0.008871033f, 1.971655f, -0.9717391f);
    // Rows used exactly.
    expectStack (bassAt (kIsle68P, 0), 0.013132354f, 1.8912277f, -0.89244604f);
    expectStack (bassAt (kIsleBlues, 0), 0.00852413103f, 1.89402759f, -0.894897461f);
    expectStack (bassAt (kBurlap4X10, 0), 0.00487856288f, 1.93623519f, -0.936334729f);
    expectStack (bassAt (kFennel, 12), 0.0106456261f, 0.982854843f, 0.00201952108f);
    expectStack (bassAt (kFennel, 100), 0.0206502136f, 1.92579532f, -0.926216781f);
    // Positions outside 0 to 100 are held at the ends: 150 gives the values of 100 here, and -5
    // gives those of 0 below.
    expectStack (bassAt (kFennel, 150), 0.0206502136f, 1.92579532f, -0.926216781f);
    expectStack (bassAt (kIsle68P, 16), 0.013398112f, 1.9299196f, -0.9305337f);
    expectStack (bassAt (kIsle68P, -5), 0.013132354f, 1.8912277f, -0.89244604f);
    expectStack (bassAt (kIsle68P, 100), 0.013654642f, 1.9672679f, -0.9672988f);
    // Step 1 is half the row at 2 when the first row is zero; 0 silences the section.
    expectStack (bassAt (kFennel, 1), 0.000584370981f / 2, 0.0330093056f / 2, 0.934123278f / 2);
    expectStack (bassAt (kBurlap1X12, 0), 0.0f, 0.0f, 0.0f);
    // A fraction is cut toward zero.
    const AmpBiquad a = bassAt (kIsle68P, 49.9f), b = bassAt (kIsle68P, 49);
    // Compared as bits, because 49.9 must land on step 49 itself and not merely close to it.
    EXPECT_EQ (0, std::memcmp (&a, &b, sizeof (a)));
    // Pairs that share feedback coefficients differ only in g.
    const AmpBiquad modern = bassAt (kIsleModern, 40), isle90 = bassAt (kIsle90S, 40);
    EXPECT_EQ (modern.a1, isle90.a1);
    EXPECT_EQ (modern.a2, isle90.a2);
    EXPECT_NE (modern.b0, isle90.b0);
}

// Middle and treble follow either a square law (0.5 * 0.5 = 0.25 at the centre) or a straight line
// (0.5), and presence runs upwards or downwards depending on the model.
TEST (CNQFXAmpModels, ToneControlFormsOfEveryCurveModel)
{
    struct Row
    {
        int type;
        float middle50, treble50, presence0, presence100;
    };
    // One row for each type from 0 to 15; a new curve model needs a row here to be covered.
    const Row rows[] = {
        {kFennel, 0.25f, 0.25f, 1, 0},    {kFennelTb, 0.25f, 0.25f, 1, 0},   {kJuniper, 0.25f, 0.25f, 1, 0},
        {kJuniperTb, 0.5f, 0.25f, 1, 0},  {kEbon, 0.25f, 0.25f, 0, 1},       {kAtelierCl, 0.25f, 0.25f, 0, 1},
        {kAtelierOd, 0.25f, 0.25f, 0, 1}, {kBurlap1X12, 0.25f, 0.25f, 0, 1}, {kBurlap4X10, 0.5f, 0.5f, 0, 1},
        {kIsleBlues, 0.5f, 0.5f, 0, 1},   {kIsle68P, 0.5f, 0.5f, 0, 1},      {kIsle80S, 0.5f, 0.5f, 0, 1},
        {kIsle90S, 0.5f, 0.5f, 0, 1},     {kIsleModern, 0.5f, 0.5f, 0, 1},   {kGorge, 0.5f, 0.5f, 0, 1},
        {kPrairie, 0.5f, 0.5f, 0, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE (amptest::nameOf (row.type));
        auto unit = amptest::make (row.type);
        AmpCoefficients c = unit->currentCoefficients();
        EXPECT_FLOAT_EQ (c.toneMix1, row.middle50);
        EXPECT_FLOAT_EQ (c.toneMix2, row.treble50);
        // The centre gives 0.25 whichever way the control runs, since 1 - 0.5 is 0.5 again, so
        // only the two end positions below reveal the direction.
        EXPECT_FLOAT_EQ (c.presenceAmount, 0.25f);
        unit->setValue (CNQFXAmpVst::kPresence, 0);
        EXPECT_FLOAT_EQ (unit->currentCoefficients().presenceAmount, row.presence0);
        unit->setValue (CNQFXAmpVst::kPresence, 100);
        EXPECT_FLOAT_EQ (unit->currentCoefficients().presenceAmount, row.presence100);
        unit->setValue (CNQFXAmpVst::kPresence, -3);
        EXPECT_FLOAT_EQ (unit->currentCoefficients().presenceAmount, row.presence0);
        unit->setValue (CNQFXAmpVst::kMiddle, 250);
        EXPECT_FLOAT_EQ (unit->currentCoefficients().toneMix1, 1.0f);
        unit->setValue (CNQFXAmpVst::kTreble, -1);
        EXPECT_FLOAT_EQ (unit->currentCoefficients().toneMix2, 0.0f);
        // c is a copy taken before the knobs moved, so it has to be fetched again.
        c = unit->currentCoefficients();
        EXPECT_EQ (c.toneSumMode, 0);
        EXPECT_EQ (c.skipPreHpf, 0);
        // With b1 = -b0 the numerator sums to zero, so both first-order sections block DC.
        EXPECT_FLOAT_EQ (c.toneFirst1.b1, -c.toneFirst1.b0);
        EXPECT_FLOAT_EQ (c.toneFirst2.b1, -c.toneFirst2.b0);
    }
}

// In this family the mix weights stay at zero and the knobs act through the filter design itself,
// which is why the checks look at section coefficients where the curve models' test looks at
// toneMix1 and toneMix2.
TEST (CNQFXAmpModels, DesignedToneStackFamily)
{
    for (int type : {kKestrel, kQuarry, kRapture})
    {
        SCOPED_TRACE (amptest::nameOf (type));
        auto unit = amptest::make (type);
        AmpCoefficients c = unit->currentCoefficients();
        EXPECT_EQ (c.toneSumMode, 1);
        EXPECT_EQ (c.skipPreHpf, 1);
        EXPECT_EQ (c.toneMix1, 0.0f);
        EXPECT_EQ (c.toneMix2, 0.0f);

        unit->setValue (CNQFXAmpVst::kTreble, 150);
        EXPECT_EQ (unit->getTrebleNorm(), 1.0f);
        unit->setValue (CNQFXAmpVst::kTreble, -3);
        EXPECT_EQ (unit->getTrebleNorm(), 0.0f);
        // Treble 0: the treble section is silent (its pole stays) and the divider passes everything.
        c = unit->currentCoefficients();
        EXPECT_EQ (c.toneFirst2.b0, 0.0f);
        EXPECT_EQ (c.toneFirst2.b1, 0.0f);
        EXPECT_GT (c.toneFirst2.a1, 0.0f);
        // The fraction is cut before scaling: 49.9 becomes step 49, hence 0.49 and not 0.499.
        unit->setValue (CNQFXAmpVst::kTreble, 49.9f);
        EXPECT_FLOAT_EQ (unit->getTrebleNorm(), 0.49f);

        // MIDDLE rewrites the whole design, the band-pass included.
        const AmpCoefficients before = unit->currentCoefficients();
        // The snapshot above was taken with treble already at 49.9, so the differences below come
        // from MIDDLE alone.
        unit->setValue (CNQFXAmpVst::kMiddle, 80);
        const AmpCoefficients after = unit->currentCoefficients();
        EXPECT_NE (before.toneStack.a1, after.toneStack.a1);
        EXPECT_NE (before.toneStack.b0, after.toneStack.b0);
        EXPECT_NE (before.toneFirst1.b0, after.toneFirst1.b0);
        EXPECT_EQ (after.toneMix1, 0.0f);
        EXPECT_EQ (after.toneMix2, 0.0f);

        unit->setValue (CNQFXAmpVst::kPresence, 50);
        EXPECT_FLOAT_EQ (unit->currentCoefficients().presenceAmount, 0.25f);
        // PreHPF is stored and designed, but the family never runs it.
        unit->setValue (CNQFXAmpVst::kPreHpf, 500);
        EXPECT_NE (unit->currentCoefficients().preHpf.b0, before.preHpf.b0);
    }
    // The three differ only in c8, c9 and c11.
    auto kestrel = amptest::make (kKestrel), quarry = amptest::make (kQuarry);
    EXPECT_NE (kestrel->currentCoefficients().toneStack.b0, quarry->currentCoefficients().toneStack.b0);
}

TEST (CNQFXAmpModels, LoadDefaultsRestoresANewUnit)
{
    for (int type = 0; type < kNumAmpModels; ++type)
    {
        SCOPED_TRACE (amptest::nameOf (type));
        auto fresh = amptest::make (type);
        auto used = amptest::make (type);
        // Scatters the settings between 3 and 102: parameter 0 gets 3, parameter 1 gets 40,
        // parameter 2 gets 77 and parameter 3 gets 14.
        for (int i = 0; i < CNQFXAmpVst::kNumParameters; ++i)
            used->setValue (i, static_cast<float> ((i * 37) % 100 + 3));
        // Some real signal first, so that the filter memories and gains have moved away from zero
        // before the defaults are loaded.
        auto noise = amptest::guitarLikeSignal (0.05, 44100.0);
        amptest::run (*used, noise, 64);
        used->loadDefaults();
        EXPECT_TRUE (used->isDefaultsLoaded());
        EXPECT_TRUE (sameCoefficients (used->currentCoefficients(), fresh->currentCoefficients()));
        for (int i = 0; i < CNQFXAmpVst::kNumParameters; ++i)
        {
            float a = 0, b = 0;
            used->getValue (i, &a);
            fresh->getValue (i, &b);
            ASSERT_EQ (a, b) << "parameter " << i;
        }
        // The state starts again from the image: zero, the smoothed gains included.
        std::vector<float> one{0.0f};
        // The state is read after one silent sample has gone through the block routine.
        amptest::run (*used, one, 1);
        // A single smoothing step covers only about 0.4 percent of the way to the target, so a
        // gain restarted from zero is still far below 0.01, while one that had kept its old value
        // would normally not be.
        EXPECT_LT (used->signalState().gainCurrent, 0.01f);
        EXPECT_EQ (used->signalState().powerRing[1], 0.0f);
    }
}

// A change of sample rate redesigns every rate-dependent coefficient at once, in every model: the
// result equals a unit voiced from scratch at the new rate.
TEST (CNQFXAmpModels, SampleRateChangeRedesignsEveryFilter)
{
    for (int type = 0; type < kNumAmpModels; ++type)
    {
        SCOPED_TRACE (amptest::nameOf (type));
        auto unit = amptest::make (type);
        // Moved off their defaults, so the redesign has to start from the current knob positions.
        unit->setValue (CNQFXAmpVst::kBass, 30);
        unit->setValue (CNQFXAmpVst::kTreble, 70);
        const AmpCoefficients at44 = unit->currentCoefficients();
        unit->setSampleRate (48000.0f);
        const AmpCoefficients at48 = unit->currentCoefficients();

        // make() loads the defaults after setting the rate, so the knobs must be set afterwards.
        auto reference = amptest::make (type, 48000.0f);
        reference->setValue (CNQFXAmpVst::kBass, 30);
        reference->setValue (CNQFXAmpVst::kTreble, 70);
        EXPECT_TRUE (sameCoefficients (at48, reference->currentCoefficients()));
        // Equality with the reference alone would also hold if neither unit reacted to the rate,
        // so these lines demand that the coefficients really moved.
        EXPECT_NE (at44.hpf.a1, at48.hpf.a1);
        EXPECT_NE (at44.pxShelf.a1, at48.pxShelf.a1);
        EXPECT_NE (at44.presenceShelf.a1, at48.presenceShelf.a1);
        EXPECT_NE (at44.powerFilterA.b1, at48.powerFilterA.b1);
        EXPECT_NE (at44.smoothing, at48.smoothing);
        // The factor that leaves a thousandth of the distance after 40 ms: 0.04 * 48000 = 1920
        // samples, and 0.001 to the power 1/1920 is 0.9964087.
        EXPECT_FLOAT_EQ (at48.smoothing, 0.9964087f);
        if (type == kKestrel)
        {
            EXPECT_NE (at44.toneStack.a1, at48.toneStack.a1);
        }
        else if (type < kKestrel)
        {
            EXPECT_EQ (at44.toneStack.a1, at48.toneStack.a1); // curves do not depend on the rate
        }
    }
}
