/*
 * Builds modulation models through createModulationModel and checks their identity, parameter
 * tables, texts, tap tempo and defaults. The parameterised tests take their rows from
 * kModulationModels, and each test builds its own unit, so no setting carries over from one to the
 * next. The tests after them pick single models by type number and address a parameter by index,
 * which is the place of its entry in that model's row. Where time matters they run silence, with
 * 44100 samples to the second.
 */
#include "effects/modulation/CNQFXModPitchShifterVst.h"
#include "effects/modulation/ModulationModelFactory.h"
#include "tests/effects/reverb/ModelTableTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace
{
// Entries read name=step=text and stand in index order. In the CLASSIC FLANGER row LfoLpfFc comes
// ninth, so it is index 8, and its 93 is the value the load-defaults test expects back. Moving an
// entry or changing a default therefore also affects the tests that use bare indices.
const ExpectedModel kModulationModels[] = {
    {0, "MCCC", "CLASSIC CHORUS", 5, "SPEED=34=0.48Hz|DEPTH=58=5.8|MANUAL=0=1.0|MODE=0=1|FACTOR=6=1|LfoLpfFc=466=4.66"},
    {1, "MMTC", "MULTI TAP CHORUS", 5, "SPEED=52=1.10Hz|DEPTH=92=9.2|TIME=25=2.5|MIX=67=6.7|FACTOR=6=1|LfoLpfFc=300=3.00Hz"},
    {2, "MCST", "STEREO CHORUS", 5, "SPEED=18=0.23Hz|DEPTH=31=3.1|MANUAL=34=4.4|MIX=40=4.0|FACTOR=6=1|LfoLpfFc=1493=14.93"},
    {3, "MCCF", "CLASSIC FLANGER", 8,
     "SPEED=7=0.135Hz|DEPTH=71=7.1|RESONANCE=35=3.5|MANUAL=67=7.7|OFFSET=0=0.0|MIX=75=7.5|TRIGGER=1=|FACTOR=6=1|LfoLpfFc=93=0.93Hz"},
    {4, "MCBC", "BI CHORUS", 7,
     "SPEED1=33=0.46Hz|DEPTH=43=4.3|RESONANCE=0=0.0|SPEED2=38=0.56Hz|MODE=1=PARA1|MIX=56=5.6|FACTOR=6=1|START=0=0|END=0=0|"
     "HpfFc=80=80|LfoLpfFc=93=0.93"},
    {5, "MDPS", "DUO PHASE", 6, "SPEED1=40=0.60Hz|DEPTH=76=7.6|RESONANCE=15=1.5|SPEED2=20=0.25Hz|MODE=2=PARA1|FACTOR=6=1|LfoLpfFc=320=3.20Hz"},
    {6, "MTXT", "TEXTREM", 5, "SPEED=46=8.4Hz|DEPTH=42=4.2|SPREAD=0=0.0|LEVEL=40=5.0|FACTOR=6=1|LfoLpfFc=480=4.80Hz"},
    {7, "MRTY", "ROTARY", 6, "SPEED1=3=0.92Hz|DEPTH=50=5.0|SPEED2=54=9.6Hz|ACCEL=40=5.0|SPEED SW=0=0|FACTOR=6=1|LfoLpfFc=370=3.70Hz"},
    {8, "MPST", "PITCH SHIFTER", 5, "PITCH=31=+7|FINE=50=0cent|TRACKING=40=80ms|DIRECT=100=10.0|EFFECT=80=8.0|PEDAL PITCH=63=63"},
    {9, "MCDL", "MOD DELAY", 7,
     "SPEED=41=0.64Hz|DEPTH=38=3.8|FEEDBACK=28=2.8|TIME=47=5.7|MODE=0=1|MIX=50=5.0|FACTOR=6=1|LfoLpfFc=1000=10.00"},
    {10, "MTMF", "FILTRON", 6, "ATTACK=28=3.8|DEPTH=72=7.2|RESONANCE=60=6.0|MANUAL=0=1.0|POLARITY=0=UP|SENS=50=5.0|HpfFc=200=200Hz"},
    {11, "MTMT", "TALK MOD", 6, "ATTACK=40=5.0|DEPTH=100=10.0|TYPE=4=E-I|MANUAL=40=5.0|POLARITY=1=DOWN|SENS=50=5.0|HpfFc=200=200Hz"},
};

class ModulationModel : public ::testing::TestWithParam<ExpectedModel>
{
};
} // namespace

TEST_P (ModulationModel, IdentityAndTableAsTheEngineReadsThem)
{
    auto unit = createModulationModel (GetParam().type, nullptr);
    ASSERT_NE (unit, nullptr);
    checkModel (*unit, GetParam());
    const int type = GetParam().type;
    EXPECT_EQ (unit->getAeffect()->numInputs, type >= 10 ? 3 : 2) << "the talk-modulation models read the key";
}

// The count covers all parameters. For BI CHORUS, indices 7 and 8 are passed as exceptions because
// writing to END also changes SPEED1.
TEST_P (ModulationModel, NormalisedValuesReachEveryStepAndClampAtTheEnds)
{
    auto unit = createModulationModel (GetParam().type, nullptr);
    // START and END of BI CHORUS start and end tap measurements; they are checked on their own.
    checkConversions (*unit, count (*unit, kCountAllParameters), GetParam().type == 4 ? std::vector<int> {7, 8} : std::vector<int> {});
}

TEST_P (ModulationModel, SilenceStaysSilentAndNoiseStaysFinite)
{
    auto unit = createModulationModel (GetParam().type, nullptr);
    const int inputs = unit->getAeffect()->numInputs;
    // Starts away from 0, so the check for silence passes only if runBlocks has written a peak of
    // its own.
    float peak = 1.0f;
    EXPECT_TRUE (runBlocks (*unit, inputs, 8, 512, [] (int, long) { return 0.0f; }, peak));
    EXPECT_EQ (peak, 0.0f);
    unsigned seed = 3;
    // The unsigned arithmetic wraps, and the upper 24 bits, which a float holds exactly, are
    // scaled to the range from -1 to just below 1: seed 3 first gives about -0.526. The seed is
    // captured by reference, so each call moves the sequence on.
    EXPECT_TRUE (runBlocks (*unit, inputs, 8, 512, [&] (int, long) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
    }, peak));
}

// Runs the three parameterised tests once per row, so a new row is covered by all of them without
// further code.
INSTANTIATE_TEST_SUITE_P (AllModulationModels, ModulationModel, ::testing::ValuesIn (kModulationModels));

TEST (ModulationFactory, TypesOutsideTheListGiveNothing)
{
    EXPECT_EQ (kNumModulationModels, 12);
    EXPECT_EQ (createModulationModel (-1, nullptr), nullptr);
    EXPECT_EQ (createModulationModel (12, nullptr), nullptr);
}

// Calling aux with 0 begins a measurement, and calling it with 1 answers with the speed step, or
// -1 when there is nothing to measure. The 44100 samples between the two are one second, hence 1
// Hz and step 50, which also becomes the value of parameter 0.
TEST (ModulationTapTempo, SetsTheSpeedStepFromTheTappedTempo)
{
    auto unit = createModulationModel (1, nullptr); // MULTI TAP CHORUS
    EXPECT_EQ (aux (*unit, 1), -1);
    aux (*unit, 0);
    runSilence (*unit, 44100);
    EXPECT_EQ (aux (*unit, 1), 50) << "1 Hz";
    EXPECT_EQ (valueText (*unit, 0), "1.00Hz");
    aux (*unit, 0);
    EXPECT_EQ (aux (*unit, 1), 100) << "a count of 0 is an infinite tempo";
    setValue (*unit, 4, 11.0f); // "4"
    aux (*unit, 0);
    // Exactly ten seconds is still accepted and gives the lowest step. The next measurement runs
    // 441 samples longer and is dropped.
    runSilence (*unit, 441000);
    EXPECT_EQ (aux (*unit, 1), 0) << "below 0.1 Hz";
    aux (*unit, 0);
    runSilence (*unit, 441000 + 441);
    EXPECT_EQ (aux (*unit, 1), -1) << "abandoned after 10 s";
}

// One second gives step 50 in the table MULTI TAP CHORUS uses but step 5 here, where step 0 is
// 0.80 Hz and step 3 is 0.92 Hz.
TEST (ModulationTapTempo, RotaryAndTextremUseTheirOwnTables)
{
    auto rotary = createModulationModel (7, nullptr);
    aux (*rotary, 0);
    runSilence (*rotary, 44100);
    EXPECT_EQ (aux (*rotary, 1), 5) << "1.00 Hz in the rotary table";
    auto textrem = createModulationModel (6, nullptr);
    aux (*textrem, 0);
    runSilence (*textrem, 22050);
    EXPECT_EQ (aux (*textrem, 1), 15) << "2.0 Hz in the textrem table";
    EXPECT_EQ (valueTextFor (*textrem, 0, 50.0f), "10.0Hz");
    EXPECT_EQ (valueTextFor (*rotary, 0, 0.0f), "0.80Hz");
}

TEST (BiChorus, StartAndEndRunATapMeasurement)
{
    auto unit = createModulationModel (4, nullptr);
    setValue (*unit, 7, 1.0f);
    EXPECT_EQ (meter (*unit, 0), 1.0f);
    runSilence (*unit, 44100);
    // One second with FACTOR at its default "1" is 1 Hz, so SPEED1 moves to step 50. The meter,
    // not the stored START value, tells whether a measurement is running.
    setValue (*unit, 8, 1.0f);
    EXPECT_EQ (meter (*unit, 0), 0.0f);
    EXPECT_EQ (value (*unit, 0), 50.0f);
    EXPECT_EQ (value (*unit, 7), 1.0f) << "the stored value stays as set";
    EXPECT_EQ (valueTextFor (*unit, 4, 3.0f), "PARA3");
}

// Decimals drop as the speed grows: three at 0.145, two from 0.15, one at 1.5 and above. Steps 9
// and 10 sit on either side of the first change.
TEST (SpeedTable, TextsFollowTheSizeOfTheSpeed)
{
    auto unit = createModulationModel (0, nullptr);
    EXPECT_EQ (valueTextFor (*unit, 0, 0.0f), "0.100Hz");
    EXPECT_EQ (valueTextFor (*unit, 0, 9.0f), "0.145Hz");
    EXPECT_EQ (valueTextFor (*unit, 0, 10.0f), "0.15Hz");
    EXPECT_EQ (valueTextFor (*unit, 0, 50.0f), "1.00Hz");
    EXPECT_EQ (valueTextFor (*unit, 0, 60.0f), "1.5Hz");
    EXPECT_EQ (valueTextFor (*unit, 0, 100.0f), "10.0Hz");
    setValue (*unit, 0, 500.0f);
    EXPECT_EQ (valueText (*unit, 0), "10.0Hz") << "a value beyond the table reads no memory outside it";
    setValue (*unit, 4, 40.0f);
    EXPECT_EQ (valueText (*unit, 4), "") << "a note value outside the list has no text";
}

// The texts are offsets from a middle step: PITCH shows step minus 24, so 31 reads +7, and FINE
// shows step minus 50. TRACKING counts 2 ms a step.
TEST (PitchShifter, SignedTextsAndThePedalPair)
{
    auto unit = createModulationModel (8, nullptr);
    EXPECT_EQ (valueTextFor (*unit, 0, 0.0f), "-24");
    EXPECT_EQ (valueTextFor (*unit, 0, 24.0f), "0");
    EXPECT_EQ (valueTextFor (*unit, 0, 48.0f), "+24");
    EXPECT_EQ (valueTextFor (*unit, 1, 0.0f), "-50cent");
    EXPECT_EQ (valueTextFor (*unit, 1, 51.0f), "+1cent");
    EXPECT_EQ (valueTextFor (*unit, 2, 75.0f), "150ms");
    unit->setParameter (2, 0.0f);
    EXPECT_EQ (value (*unit, 2), 5.0f) << "TRACKING's minimum is the step offset";
    unit->vendorSpecific (kSelectorAuxPair, 30, nullptr, 0.0f);
    auto* pitch = dynamic_cast<CNQFXModPitchShifterVst*> (unit.get());
    ASSERT_NE (pitch, nullptr);
    EXPECT_EQ (pitch->pedalToStep(), 30);
    // Preset to -1, so finding it unchanged shows that the model left the count unanswered.
    VstInt32 auxCount = -1;
    unit->vendorSpecific (kSelectorAuxCount, 0, &auxCount, 0.0f);
    EXPECT_EQ (auxCount, -1) << "no tap tempo";
}

TEST (ChorusFamily, LoadDefaultsRestoresOnlyTheLfoFilter)
{
    auto unit = createModulationModel (3, nullptr); // CLASSIC FLANGER
    setValue (*unit, 0, 90.0f);
    // Moved off its default first; otherwise the 93 below would prove nothing about the restore.
    setValue (*unit, 8, 5.0f);
    unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
    EXPECT_EQ (value (*unit, 0), 90.0f);
    EXPECT_EQ (value (*unit, 8), 93.0f);
    char display[32] = {};
    unit->getParameterDisplay (6, display);
    EXPECT_STREQ (display, "1") << "TRIGGER shows its value only on the host display";
}
