/*
 * Holds the fifteen reverb models to a table of what each must report, then probes where the model
 * families behave differently. The parameterised tests take one row at a time, build that model
 * through createReverbModel and hand it to the shared modeltest checks, which talk to it by
 * vendorSpecific selectors. The later tests build chosen types by number and compare limits, value
 * texts and the effect of loading defaults. Each test builds its own unit, so no state carries
 * over.
 */
#include "effects/reverb/CNQFXRvbReverbVst.h"
#include "effects/reverb/ReverbModelFactory.h"
#include "tests/effects/reverb/ModelTableTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace
{
// A parameter's place in the string is its index, so the entries must keep the unit's order. The
// fourth field counts the program parameters: SLAP has 5, so indices 0 to 4 are program values and
// INPUT, index 5, is not. SHAPE at index 4 pushes GATE's MIX to 5 and INPUT to 6. LO
// GAIN=-35=-3.5dB means a stored default of -35 that is shown as -3.5dB.
const ExpectedModel kReverbModels[] = {
    {0, "RSLP", "SLAP", 5, "TIME=53=6.3|LO DAMP=37=3.7|HI DAMP=54=5.4|PRE DELAY=0=0ms|MIX=46=4.6|INPUT=100=10.0"},
    {1, "RGAT", "GATE", 6, "TIME=13=65ms|LO DAMP=31=3.1|HI DAMP=26=2.6|PRE DELAY=0=0ms|SHAPE=0=1|MIX=28=2.8|INPUT=100=10.0"},
    {2, "RSP1", "SPRING 1", 5, "TIME=60=7.0|LO DAMP=16=1.6|HI DAMP=26=2.6|PRE DELAY=0=0ms|MIX=42=4.2|INPUT=100=10.0"},
    {3, "RSP2", "SPRING 2", 5, "TIME=50=6.0|LO DAMP=16=1.6|HI DAMP=26=2.6|PRE DELAY=0=0ms|MIX=42=4.2|INPUT=100=10.0"},
    {4, "RPL1", "PLATE 1", 5, "TIME=33=4.3|LO DAMP=17=1.7|HI DAMP=25=2.5|PRE DELAY=30=30ms|MIX=42=4.2|INPUT=100=10.0"},
    {5, "RPL2", "PLATE 2", 5, "TIME=42=5.2|LO DAMP=0=0.0|HI DAMP=30=3.0|PRE DELAY=46=46ms|MIX=43=4.3|INPUT=100=10.0"},
    {6, "RCH1", "CHAMBER 1", 5, "TIME=44=5.4|LO DAMP=18=1.8|HI DAMP=13=1.3|PRE DELAY=42=42ms|MIX=39=3.9|INPUT=100=10.0"},
    {7, "RCH2", "CHAMBER 2", 5, "TIME=51=6.1|LO DAMP=0=0.0|HI DAMP=32=3.2|PRE DELAY=42=42ms|MIX=39=3.9|INPUT=100=10.0"},
    {8, "RRM1", "ROOM 1", 5, "TIME=35=4.5|LO DAMP=46=4.6|HI DAMP=25=2.5|PRE DELAY=0=0ms|MIX=59=5.9|INPUT=100=10.0"},
    {9, "RRM2", "ROOM 2", 5, "TIME=64=7.4|LO DAMP=0=0.0|HI DAMP=12=1.2|PRE DELAY=32=32ms|MIX=58=5.8|INPUT=100=10.0"},
    {10, "RHL1", "HALL 1", 5, "TIME=59=6.9|LO DAMP=0=0.0|HI DAMP=17=1.7|PRE DELAY=0=0ms|MIX=44=4.4|INPUT=100=10.0"},
    {11, "RHL2", "HALL 2", 5, "TIME=63=7.3|LO DAMP=18=1.8|HI DAMP=21=2.1|PRE DELAY=23=23ms|MIX=43=4.3|INPUT=100=10.0"},
    {12, "RCRM", "HD-ROOM", 6,
     "PRE LPF=77=7.7|PRE DELAY=60=60msec|TIME=66=6.6|HI DAMP=65=6.5|LO GAIN=-35=-3.5dB|MIX=41=4.1|INPUT=100=10.0|"
     "BAND1=1=ON|BAND1 Fc=54=1200Hz|BAND1 Q=20=2.0|BAND1 GAIN=16=1.6dB|BAND2=1=ON|BAND2 Fc=250=12000Hz|BAND2 Q=19=1.9|"
     "BAND2 GAIN=18=1.8dB|DIFFUSION1=26=26|DIFFUSION2=68=68|SIZE=64=64|DIFFUSION=19=19|BASS CROSSOVER=106=3800Hz|"
     "RATE=1=0.02Hz|DEPTH=0=0"},
    {13, "RCCM", "HD-CHAMBER", 6,
     "PRE LPF=79=7.9|PRE DELAY=61=61msec|TIME=82=8.2|HI DAMP=21=2.1|LO GAIN=-21=-2.1dB|MIX=37=3.7|INPUT=100=10.0|"
     "BAND1=1=ON|BAND1 Fc=258=12800Hz|BAND1 Q=12=1.2|BAND1 GAIN=-69=-6.9dB|BAND2=1=ON|BAND2 Fc=176=7300Hz|BAND2 Q=5=0.5|"
     "BAND2 GAIN=-72=-7.2dB|DIFFUSION1=54=54|DIFFUSION2=54=54|SIZE=84=84|DIFFUSION=70=70|BASS CROSSOVER=109=3950Hz|"
     "RATE=1=0.02Hz|DEPTH=0=0"},
    {14, "RCHL", "HD-HALL", 6,
     "PRE LPF=44=4.4|PRE DELAY=96=96msec|TIME=77=7.7|HI DAMP=27=2.7|LO GAIN=-33=-3.3dB|MIX=48=4.8|INPUT=100=10.0|"
     "BAND1=1=ON|BAND1 Fc=258=12800Hz|BAND1 Q=12=1.2|BAND1 GAIN=-67=-6.7dB|BAND2=0=OFF|BAND2 Fc=176=7300Hz|BAND2 Q=5=0.5|"
     "BAND2 GAIN=0=0.0dB|DIFFUSION1=100=100|DIFFUSION2=100=100|SIZE=100=100|DIFFUSION=100=100|BASS CROSSOVER=45=900Hz|"
     "RATE=1=0.02Hz|DEPTH=0=0"},
};

class ReverbModel : public ::testing::TestWithParam<ExpectedModel>
{
};
} // namespace

TEST_P (ReverbModel, IdentityAndTableAsTheEngineReadsThem)
{
    auto unit = createReverbModel (GetParam().type, nullptr);
    ASSERT_NE (unit, nullptr);
    checkModel (*unit, GetParam());
}

TEST_P (ReverbModel, NormalisedValuesReachEveryStepAndClampAtTheEnds)
{
    auto unit = createReverbModel (GetParam().type, nullptr);
    ASSERT_NE (unit, nullptr);
    checkConversions (*unit, count (*unit, kCountAllParameters));
}

TEST_P (ReverbModel, SilenceStaysSilentAndNoiseStaysFinite)
{
    auto unit = createReverbModel (GetParam().type, nullptr);
    ASSERT_NE (unit, nullptr);
    unit->setSampleRate (44100.0f);
    float peak = 1.0f;
    // Silence has to go first, through a unit that has heard nothing: after the noise a ringing
    // tail could still sound, and the peak must be exactly zero.
    EXPECT_TRUE (runBlocks (*unit, 2, 8, 512, [] (int, long) { return 0.0f; }, peak));
    EXPECT_EQ (peak, 0.0f);
    unsigned seed = 1;
    EXPECT_TRUE (runBlocks (*unit, 2, 8, 512, [&] (int, long) {
        // The state wraps modulo 2^32 and its top 24 bits become a float from -1 to just under 1.
        // From seed 1 the next state is 1015568748; shifted right by 8 it is 3967065, which gives
        // about -0.527.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
    }, peak));
}

INSTANTIATE_TEST_SUITE_P (AllReverbModels, ReverbModel, ::testing::ValuesIn (kReverbModels));

TEST (ReverbFactory, TypesOutsideTheListGiveNothing)
{
    // -1 and 15 are the nearest numbers outside the valid types 0 to 14, so a new model changes
    // this count, the rejected number and the table together.
    EXPECT_EQ (kNumReverbModels, 15);
    EXPECT_EQ (createReverbModel (-1, nullptr), nullptr);
    EXPECT_EQ (createReverbModel (15, nullptr), nullptr);
}

TEST (ReverbFamily, AnswersItsModuleCodeAndKeepsProgramValuesOnLoadDefaults)
{
    auto unit = createReverbModel (4, nullptr); // PLATE 1
    auto* reverb = dynamic_cast<CNQFXRvbReverbVst*> (unit.get());
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (reverb->getModuleCode(), makeFourCC ('e', 'h', 'p', 'l'));
    setValue (*unit, 0, 80.0f);
    setValue (*unit, 5, 20.0f);
    // Program values survive this call, so TIME stays at 80 although its default is 33, while
    // INPUT goes from 20 back to 100.
    unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
    EXPECT_EQ (value (*unit, 0), 80.0f) << "TIME is a program value";
    EXPECT_EQ (value (*unit, 5), 100.0f) << "INPUT, the hidden setting, returns to its default";
    EXPECT_TRUE (unit->isDefaultsLoaded());
    setValue (*unit, 0, 4.9f);
    EXPECT_EQ (value (*unit, 0), 4.0f) << "display values are truncated toward zero";
}

TEST (CalyxReverb, LimitsValuesToTheRecordAndIgnoresLoadDefaults)
{
    auto unit = createReverbModel (12, nullptr); // HD-ROOM
    // This unit limits a value as it is stored, so 500 reads back as 330 and a SIZE of 0 as 5.
    setValue (*unit, 8, 500.0f);
    EXPECT_EQ (value (*unit, 8), 330.0f);
    EXPECT_EQ (valueText (*unit, 8), "20000Hz");
    setValue (*unit, 17, 0.0f);
    EXPECT_EQ (value (*unit, 17), 5.0f);
    setValue (*unit, 4, -1000.0f);
    EXPECT_EQ (valueText (*unit, 4), "-12.0dB");
    // RATE is not shown on one even scale: 100 reads 2.00Hz but 230 reads 20.00Hz.
    EXPECT_EQ (valueTextFor (*unit, 20, 230.0f), "20.00Hz");
    EXPECT_EQ (valueTextFor (*unit, 20, 100.0f), "2.00Hz");
    EXPECT_EQ (valueTextFor (*unit, 19, 229.0f), "9950Hz");
    unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
    EXPECT_EQ (value (*unit, 8), 330.0f) << "loadDefaults changes nothing";
    EXPECT_FALSE (unit->isDefaultsLoaded());
    char display[64] = {};
    unit->getParameterDisplay (8, display);
    EXPECT_STREQ (display, "20000");
}

TEST (GateReverb, TimeCountsFiveMillisecondSteps)
{
    auto unit = createReverbModel (1, nullptr);
    EXPECT_EQ (valueTextFor (*unit, 0, 100.0f), "500ms");
    // SHAPE is stored from 0 but shown from 1, hence the text 2 for a value of 1.
    EXPECT_EQ (valueTextFor (*unit, 4, 1.0f), "2");
    float meter = 3.0f;
    unit->vendorSpecific (kSelectorMeterValue, 0, &meter, 0.0f);
    EXPECT_EQ (meter, 3.0f) << "no tap tempo, no meter";
}

TEST (ReverbFamily, TinyInputsAreClearedInTheCallersBuffers)
{
    auto unit = createReverbModel (0, nullptr);
    // Samples below about 4.66e-10 in magnitude are overwritten with zero in the caller's input,
    // so -3e-10 goes and 5e-10 stays. The outputs are separate arrays, so the zeros cannot be
    // output written over the input.
    float left[4] = {1e-12f, -3e-10f, 0.5f, 5e-10f};
    float right[4] = {-1e-20f, 0.25f, 1e-30f, -0.125f};
    float* in[2] = {left, right};
    float outL[4], outR[4];
    float* out[2] = {outL, outR};
    unit->processReplacing (in, out, 4);
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (left[1], 0.0f);
    EXPECT_EQ (left[2], 0.5f);
    EXPECT_EQ (left[3], 5e-10f) << "2^-31 is about 4.66e-10";
    EXPECT_EQ (right[0], 0.0f);
    EXPECT_EQ (right[2], 0.0f);
}
