/*
 * Checks the eleven delay models and the echo unit through their parameter interface: identity,
 * tables, conversions, tap tempo, tempo light, restored defaults and silence. The rows of
 * kDelayModels drive the parameterised tests, and the single tests cover cases tied to one model.
 * Where time has to pass, the tests process silence, because tap tempo and the light follow the
 * samples processed: 22050 of them count as 500 ms.
 */
#include "effects/delay/CNQFXEchoVst.h"
#include "effects/delay/DelayModelFactory.h"
#include "tests/effects/reverb/ModelTableTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace
{
// Each entry of the long string gives a name, the default and its display text. Its position is
// the parameter index used below: in 2TAP DELAY, TAP TIME is 4 and INPUT is 7. The number before
// the string leaves out the hidden entries at the end, there INPUT, Hpf and EnvInt.
const ExpectedModel kDelayModels[] = {
    {0, "DEEP", "ECHO PLUS", 6, "TIME=315=315ms|FEEDBACK=38=3.8|TONE=59=6.9|LO DAMP=19=1.9|MIX=65=6.5|FACTOR=6=1|INPUT=100=10.0"},
    {1, "DEMH", "MULTI HEAD", 6, "TIME=205=205ms|FEEDBACK=40=4.0|TONE=52=6.2|MODE=2=3|MIX=60=6.0|FACTOR=6=1|INPUT=100=10.0"},
    {2, "DEAD", "ANALOG DELAY", 5, "TIME=378=378ms|FEEDBACK=34=3.4|TONE=59=6.9|MIX=65=6.5|FACTOR=6=1|INPUT=100=10.0"},
    {3, "DEMD", "MOD DELAY", 6, "TIME=457=457ms|FEEDBACK=39=3.9|TONE=63=7.3|SPEED=16=0.21Hz|MIX=70=7.0|FACTOR=6=1|INPUT=100=10.0"},
    {4, "DESD", "SWEEP DELAY", 6, "TIME=457=457ms|FEEDBACK=39=3.9|TONE=63=7.3|SENS=53=5.3|MIX=70=7.0|FACTOR=6=1|INPUT=100=10.0"},
    {5, "DDSD", "STEREO DELAY", 6,
     "TIME=756=756|FEEDBACK=44=4.4|TONE=69=7.9|DUCKING=0=0.0|MIX=68=6.8|FACTOR=6=1|INPUT=100=10.0|Hpf=200=200|EnvInt=500=500"},
    {6, "DDCD", "CROSS DELAY", 6,
     "TIME=756=756|FEEDBACK=44=4.4|TONE=69=7.9|DUCKING=0=0.0|MIX=68=6.8|FACTOR=6=1|INPUT=100=10.0|Hpf=200=200|EnvInt=500=500"},
    {7, "DD2T", "2TAP DELAY", 7,
     "TIME=756=756ms|FEEDBACK=44=4.4|TONE=69=7.9|DUCKING=0=0.0|TAP TIME=50=5.0|MIX=68=6.8|FACTOR=6=1|INPUT=100=10.0|"
     "Hpf=200=200Hz|EnvInt=500=500ms"},
    {8, "DDRH", "RHYTHM DELAY", 7,
     "TIME=504=504ms|FEEDBACK=44=4.4|TONE=69=7.9|DUCKING=0=0.0|RHYTHM=5=6|MIX=68=6.8|FACTOR=6=1|INPUT=100=10.0|"
     "Hpf=200=200Hz|EnvInt=500=500ms"},
    {9, "DHDH", "HOLD DELAY", 6,
     "TIME=4000=4000ms|FEEDBACK=0=0.0|TONE=90=10.0|MIX=85=8.5|HOLD=0=0|FACTOR=6=1|INPUT=100=10.0|HoldInt=20=20ms"},
    {10, "DHDR", "REVERSE DELAY", 5,
     "TIME=4000=4000ms|FEEDBACK=44=4.4|TONE=69=7.9|MIX=50=5.0|FACTOR=6=1|INPUT=100=10.0|HOLD=0=0|HoldInt=20=20ms"},
};

// Asked of the unit because the count is not the same for every effect; the STEREO DELAY test
// below passes a key as third input.
int inputsOf (CNQFXVst& unit)
{
    return unit.getAeffect()->numInputs;
}

class DelayModel : public ::testing::TestWithParam<ExpectedModel>
{
};
} // namespace

TEST_P (DelayModel, IdentityAndTableAsTheEngineReadsThem)
{
    auto unit = createDelayModel (GetParam().type, nullptr);
    ASSERT_NE (unit, nullptr);
    checkModel (*unit, GetParam());
    VstInt32 auxCount = 0;
    unit->vendorSpecific (kSelectorAuxCount, 0, &auxCount, 0.0f);
    EXPECT_EQ (auxCount, 2) << "every delay has tap tempo";
    EXPECT_EQ (unit->getAeffect()->numOutputs, 2);
}

TEST_P (DelayModel, NormalisedValuesReachEveryStepAndClampAtTheEnds)
{
    auto unit = createDelayModel (GetParam().type, nullptr);
    checkConversions (*unit, count (*unit, kCountAllParameters));
}

TEST_P (DelayModel, SilenceStaysSilentAndNoiseStaysFinite)
{
    auto unit = createDelayModel (GetParam().type, nullptr);
    // Starts at 1 so that the zero expected afterwards must have been written by runBlocks.
    float peak = 1.0f;
    EXPECT_TRUE (runBlocks (*unit, inputsOf (*unit), 8, 512, [] (int, long) { return 0.0f; }, peak));
    EXPECT_EQ (peak, 0.0f);
    unsigned seed = 7;
    EXPECT_TRUE (runBlocks (*unit, inputsOf (*unit), 8, 512, [&] (int, long) {
        // A linear congruential generator that relies on unsigned wrap-around. Its upper 24 bits
        // divided by 2^23 and lowered by 1 give repeatable noise from -1 up to just under 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
    }, peak));
}

TEST_P (DelayModel, TapTempoSetsTimeFromTheCountAndTheNoteValue)
{
    auto unit = createDelayModel (GetParam().type, nullptr);
    // The position of FACTOR in the model's table: 4 for ANALOG DELAY, 6 for 2TAP and RHYTHM
    // DELAY, otherwise 5. REVERSE DELAY, also at 4, is handled on the next line.
    const int factor = GetParam().type == 2 ? 4 : (GetParam().type == 7 || GetParam().type == 8 ? 6 : 5);
    const int factorIndex = GetParam().type == 10 ? 4 : factor;
    EXPECT_EQ (aux (*unit, 1), -1) << "an end without a start changes nothing";
    EXPECT_EQ (aux (*unit, 0), 0);
    EXPECT_EQ (meter (*unit, 0), 1.0f);
    runSilence (*unit, 22050);
    EXPECT_EQ (meter (*unit, 1), 1.0f) << "the tempo light stays lit while counting";
    // 22050 samples at 44100 Hz are 500 ms, and the default FACTOR of "1" leaves the count as it
    // is.
    EXPECT_EQ (aux (*unit, 1), 500);
    EXPECT_EQ (value (*unit, 0), 500.0f);
    EXPECT_EQ (meter (*unit, 0), 0.0f);

    setValue (*unit, factorIndex, 0.0f); // "1/6"
    aux (*unit, 0);
    runSilence (*unit, 22050);
    const ParameterRecord time = record (*unit, 0);
    // 500 / 6 = 83.3, cut to 83. A model whose TIME range starts higher gives its minimum instead.
    EXPECT_EQ (aux (*unit, 1), std::max (83, static_cast<int> (time.min)));

    // No samples run between start and end, so the measured time is zero.
    aux (*unit, 0);
    EXPECT_EQ (aux (*unit, 1), static_cast<int> (time.min)) << "a result below the range is clamped to it";
    aux (*unit, 0);
    aux (*unit, 2);
    EXPECT_EQ (aux (*unit, 1), -1) << "index 2 cancels";
}

// Four tests for each of the eleven rows make 44.
INSTANTIATE_TEST_SUITE_P (AllDelayModels, DelayModel, ::testing::ValuesIn (kDelayModels));

TEST (DelayFactory, TypesOutsideTheListGiveNothing)
{
    EXPECT_EQ (kNumDelayModels, 11);
    EXPECT_EQ (createDelayModel (-1, nullptr), nullptr);
    EXPECT_EQ (createDelayModel (11, nullptr), nullptr);
}

TEST (DelayFamily, AMeasurementLongerThanTheTimeOutIsAbandoned)
{
    auto unit = createDelayModel (5, nullptr); // STEREO DELAY: 4 s
    aux (*unit, 0);
    // 176400 samples are the 4 s limit, and 441 more, 10 ms, carry the count past it. TIME must
    // then still hold its default.
    runSilence (*unit, 176400 + 441);
    EXPECT_EQ (meter (*unit, 0), 0.0f);
    EXPECT_EQ (aux (*unit, 1), -1);
    EXPECT_EQ (value (*unit, 0), 756.0f);
}

TEST (DelayFamily, TheTempoLightMarksEachDelayPeriod)
{
    auto unit = createDelayModel (5, nullptr);
    setValue (*unit, 0, 1000.0f); // 44100 samples
    runSilence (*unit, 441);
    EXPECT_EQ (meter (*unit, 1), 1.0f);
    // Now 9261 samples, or 210 ms, into the period, well after the light should have gone out.
    runSilence (*unit, 8820);
    EXPECT_EQ (meter (*unit, 1), 0.0f) << "lit for about 100 ms of each period";
}

TEST (DelayFamily, LoadDefaultsRestoresOnlyTheHiddenSettings)
{
    auto unit = createDelayModel (7, nullptr); // 2TAP DELAY
    setValue (*unit, 0, 1234.9f);
    setValue (*unit, 4, 10.0f);
    setValue (*unit, 7, 5.0f);
    setValue (*unit, 8, 900.0f);
    setValue (*unit, 9, 20.0f);
    unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
    // TIME is kept but reads back as a whole number; TAP TIME is kept as set. The three values
    // below are the hidden ones, back at their defaults.
    EXPECT_EQ (value (*unit, 0), 1234.0f);
    EXPECT_EQ (value (*unit, 4), 10.0f);
    EXPECT_EQ (value (*unit, 7), 100.0f);
    EXPECT_EQ (value (*unit, 8), 200.0f);
    EXPECT_EQ (value (*unit, 9), 500.0f);
    EXPECT_TRUE (unit->isDefaultsLoaded());
}

TEST (DelayFamily, TinyInputsAreClearedIncludingTheKey)
{
    auto unit = createDelayModel (5, nullptr);
    float l[2] = {1e-11f, 0.5f}, r[2] = {0.25f, -2e-10f}, key[2] = {-1e-15f, 0.75f};
    float* in[3] = {l, r, key};
    // Separate output buffers, so that the zeros found in l, r and key come from clearing the
    // inputs and not from written output.
    float ol[2], orr[2];
    float* out[2] = {ol, orr};
    unit->processReplacing (in, out, 2);
    EXPECT_EQ (l[0], 0.0f);
    EXPECT_EQ (r[1], 0.0f);
    EXPECT_EQ (key[0], 0.0f);
    EXPECT_EQ (key[1], 0.75f);
}

TEST (EchoUnit, IsPlateOneWithMixFirstAndStartsDry)
{
    CNQFXEchoVst unit (nullptr);
    checkModel (unit, {0, "ECHO", "ECHO", 1,
                       "MIX=0=0.0|TIME=33=4.3|LO DAMP=17=1.7|HI DAMP=25=2.5|PRE DELAY=30=30ms|INPUT=100=10.0"});
    checkConversions (unit, 6);
    EXPECT_EQ (unit.getModuleCode(), makeFourCC ('e', 'h', 'p', 'l'));
    setValue (unit, 0, 40.0f);
    setValue (unit, 1, 80.0f);
    setValue (unit, 5, 3.0f);
    // MIX and TIME keep their new values, and INPUT alone of the three returns to its default.
    unit.vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
    EXPECT_EQ (value (unit, 0), 40.0f);
    EXPECT_EQ (value (unit, 1), 80.0f);
    EXPECT_EQ (value (unit, 5), 100.0f);
    // MIX is still at 40, so the effect path takes part in this silence check.
    float peak = 1.0f;
    EXPECT_TRUE (runBlocks (unit, 2, 4, 256, [] (int, long) { return 0.0f; }, peak));
    EXPECT_EQ (peak, 0.0f);
}
