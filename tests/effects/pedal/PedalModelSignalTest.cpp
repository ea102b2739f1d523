#include "tests/effects/pedal/PedalTestSupport.h"

#include "effects/pedal/CNQFXPdlAcousticMkVst.h"
#include "effects/pedal/CNQFXPdlCompMkVst.h"
#include "effects/pedal/CNQFXPdlDriveVst.h"
#include "effects/pedal/CNQFXPdlMetalDistVst.h"
#include "effects/pedal/CNQFXPdlOctaveVst.h"
#include "effects/pedal/CNQFXPdlPhaserVst.h"
#include "effects/pedal/CNQFXPdlRingModulatorVst.h"
#include "effects/pedal/CNQFXPdlVolumeVst.h"
#include "effects/pedal/CNQFXPdlWahVst.h"

#include <cmath>

using namespace pedaltest;

namespace
{
constexpr double kPi = 3.141592653589793;

float silence (long)
{
    return 0.0f;
}

float sine440 (long n)
{
    return 0.5f * static_cast<float> (std::sin (2.0 * kPi * 440.0 * static_cast<double> (n) / 44100.0));
}

float loudNoise (long n)
{
    // A fixed pseudo-random sequence of large values, so that every clamp and guard is exercised.
    auto x = static_cast<std::uint32_t> (n) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 2246822519u;
    x ^= x >> 16;
    return (static_cast<float> (x) / 4294967295.0f - 0.5f) * 8.0f;
}

float rms (const std::vector<float>& v, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t i = from; i < v.size(); ++i)
        sum += static_cast<double> (v[i]) * v[i];
    return static_cast<float> (std::sqrt (sum / static_cast<double> (v.size() - from)));
}

// Units whose last stage clamps to -1..1 (the octave, ring modulator and volume outputs are not clamped).
bool clampsOutput (int type)
{
    return type != 2 && type != 7 && type != 8;
}
} // namespace

TEST (PedalModelSignal, SilenceStaysSilentAtEveryRateAndBlockSize)
{
    for (int type = 0; type < kNumPedalModels; ++type)
        for (float rate : {44100.0f, 48000.0f, 96000.0f})
            for (int block : {64, 256, 1024})
            {
                SCOPED_TRACE (testing::Message() << "type " << type << " rate " << rate << " block " << block);
                auto unit = make (type);
                unit->setSampleRate (rate);
                unit->setBlockSize (block);
                unit->resume();
                unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, -1.0f);
                const auto out = runInPlace (*unit, 4096, block, silence);
                for (float y : out)
                    ASSERT_EQ (y, 0.0f);
            }
}

TEST (PedalModelSignal, LoudInputGivesFiniteOutput)
{
    for (int type = 0; type < kNumPedalModels; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        auto unit = make (type);
        for (float t : {0.0f, 1.0f})
            for (int i = 0; i < 8; ++i)
                unit->setParameter (i, t); // extremes of every user knob
        const auto out = runInPlace (*unit, 8192, 256, loudNoise);
        for (float y : out)
        {
            ASSERT_TRUE (std::isfinite (y));
            if (clampsOutput (type))
            {
                ASSERT_LE (std::fabs (y), 1.0f);
            }
        }
    }
}

TEST (PedalModelSignal, EveryModelPassesAPlayedNote)
{
    for (int type = 0; type < kNumPedalModels; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        auto unit = make (type);
        const auto out = runInPlace (*unit, 22050, 512, sine440);
        EXPECT_GT (rms (out, 11025), 0.001f);
        for (float y : out)
            ASSERT_TRUE (std::isfinite (y));
    }
}

TEST (PedalModelSignal, TinyInputSamplesAreZeroedInTheCallersBuffer)
{
    for (int type = 0; type < kNumPedalModels; ++type)
    {
        auto unit = make (type);
        float in0[4] = {1.0e-12f, -0.0f, -3.0e-10f, 0.25f};
        float in1[4] = {1.0e-12f, 0.0f, 0.0f, 0.0f};
        float out0[4] = {}, out1[4] = {};
        float* ins[2] = {in0, in1};
        float* outs[2] = {out0, out1};
        unit->processReplacing (ins, outs, 4);
        SCOPED_TRACE (testing::Message() << "type " << type);
        EXPECT_EQ (std::signbit (in0[1]), false);
        EXPECT_EQ (in0[0], 0.0f);
        EXPECT_EQ (in0[2], 0.0f);
        EXPECT_EQ (in0[3], 0.25f);
        unit->processReplacing (ins, outs, 0);
        unit->processReplacing (ins, outs, -5);
    }
}

TEST (PedalModelSignal, DriveCurves)
{
    struct Row
    {
        int type;
        float drive;
        float expected;
    };
    for (const Row& r : {Row{12, 35.0f, 0.2276f}, Row{11, 45.0f, 0.5365f}, Row{13, 0.0f, 0.01f}, Row{10, 0.0f, 0.2f},
                         Row{13, 90.0f, 1.0f}})
    {
        auto unit = make (r.type);
        setValue (*unit, CNQFXPdlDriveVst::kDrive, r.drive);
        const auto& drive = dynamic_cast<CNQFXPdlDriveVst&> (*unit);
        EXPECT_NEAR (drive.driveState().driveTarget, r.expected, 5e-5f) << r.type;
    }
}

TEST (PedalModelSignal, DriveLoadDefaultsKeepsTheKnobs)
{
    auto unit = make (12);
    setValue (*unit, CNQFXPdlDriveVst::kDrive, 80.0f);
    setValue (*unit, CNQFXPdlDriveVst::kHpfFc, 1000.0f);
    unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, -1.0f);
    EXPECT_EQ (getValue (*unit, CNQFXPdlDriveVst::kDrive), 80.0f);
    EXPECT_EQ (getValue (*unit, CNQFXPdlDriveVst::kHpfFc), 430.0f);
    EXPECT_TRUE (unit->isDefaultsLoaded());
    unit->vendorSpecific (kSelectorClearDefaultsLoaded, 0, nullptr, -1.0f);
    EXPECT_FALSE (unit->isDefaultsLoaded());
}

TEST (PedalModelSignal, VolumeTaper)
{
    auto unit = make (2);
    auto constant = [] (long) { return 0.5f; };
    auto out = runInPlace (*unit, 8820, 441, +constant);
    EXPECT_NEAR (out.back(), 0.5f, 1e-5f); // VOLUME 100 passes the signal once settled (single-precision glide)
    setValue (*unit, CNQFXPdlVolumeVst::kVolume, 50.0f);
    out = runInPlace (*unit, 8820, 441, +constant);
    EXPECT_NEAR (out.back(), 0.125f, 1e-5f); // 50 gives 0.25
    // The glide closes 60 dB of the step in 40 ms (1764 samples at 44.1 kHz).
    setValue (*unit, CNQFXPdlVolumeVst::kVolume, 0.0f);
    out = runInPlace (*unit, 1764, 1764, +constant);
    EXPECT_NEAR (out.back(), 0.125f * 0.001f, 2e-5f);
}

TEST (PedalModelSignal, OctaveWithoutSubOctavesIsTheScaledDryPath)
{
    auto unit = make (7);
    setValue (*unit, CNQFXPdlOctaveVst::kDirect, 100.0f);
    setValue (*unit, CNQFXPdlOctaveVst::kOneOctave, 0.0f);
    setValue (*unit, CNQFXPdlOctaveVst::kTwoOctave, 0.0f);
    auto constant = [] (long) { return 0.25f; };
    const auto out = runInPlace (*unit, 8820, 441, +constant);
    EXPECT_NEAR (out.back(), 0.25f * 1.4125375f, 1e-4f);
}

TEST (PedalModelSignal, RingModulatorDefaultsAndSilentLevels)
{
    auto unit = make (8);
    const auto& state = dynamic_cast<CNQFXPdlRingModulatorVst&> (*unit).ringState();
    EXPECT_NEAR (state.directTarget, 0.5297f, 1e-4f);
    EXPECT_NEAR (state.effectTarget, 0.7063f, 1e-4f);
    setValue (*unit, CNQFXPdlRingModulatorVst::kDirect, 0.0f);
    setValue (*unit, CNQFXPdlRingModulatorVst::kEffect, 0.0f);
    const auto out = runInPlace (*unit, 44100, 512, sine440);
    EXPECT_LT (rms (out, 22050), 1e-4f);
}

TEST (PedalModelSignal, MetalDistLoadDefaultsLeavesTheLevelSilent)
{
    auto unit = make (15);
    unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, -1.0f);
    const auto out = runInPlace (*unit, 4410, 441, sine440);
    EXPECT_EQ (rms (out, 0), 0.0f);
    EXPECT_EQ (getValue (*unit, CNQFXPdlMetalDistVst::kLevel), 57.0f);
}

TEST (PedalModelSignal, AldorWahIgnoresTheDetectorInput)
{
    auto a = make (3);
    auto b = make (3);
    const auto quiet = runInPlace (*a, 4410, 441, sine440, 0.0f);
    const auto loud = runInPlace (*b, 4410, 441, sine440, 4.0f);
    ASSERT_EQ (quiet.size(), loud.size());
    for (std::size_t i = 0; i < quiet.size(); ++i)
        ASSERT_EQ (quiet[i], loud[i]);
}

TEST (PedalModelSignal, AutoWahEnvelopeSaturatesOnALoudDetector)
{
    auto unit = make (4);
    const auto out = runInPlace (*unit, 8820, 441, sine440, 4.0f);
    const auto& state = dynamic_cast<CNQFXPdlWahVst&> (*unit).wahState();
    EXPECT_GT (state.envelope, 0.99f);
    EXPECT_TRUE (std::isfinite (out.back()));
}

TEST (PedalModelSignal, PhaserSpeedTable)
{
    EXPECT_FLOAT_EQ (CNQFXPdlPhaserVst::speedTableRate (0), 0.1f);
    EXPECT_FLOAT_EQ (CNQFXPdlPhaserVst::speedTableRate (25), 0.3f);
    EXPECT_FLOAT_EQ (CNQFXPdlPhaserVst::speedTableRate (50), 1.0f);
    EXPECT_FLOAT_EQ (CNQFXPdlPhaserVst::speedTableRate (72), 2.7f);
    EXPECT_FLOAT_EQ (CNQFXPdlPhaserVst::speedTableRate (100), 10.0f);
}

// Every running memory is cleared: after a note and a reset, silence in gives silence out at once.
TEST (PedalModelSignal, ResetStateClearsTheSignalMemories)
{
    for (int type = 0; type < kNumPedalModels; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        auto unit = make (type);
        runInPlace (*unit, 4410, 441, sine440);
        unit->vendorSpecific (kSelectorResetState, 0, nullptr, -1.0f);
        for (float y : runInPlace (*unit, 256, 64, silence))
            ASSERT_EQ (y, 0.0f);
    }
}

// ACOUSTIC MK's comb ring stays with the block routine, which clears it when a reset or a load of the
// defaults arrives. The counter starts again at 0, so the taps reach old signal only in a ring that
// went round once: more than 65536 samples are played first.
TEST (PedalModelSignal, AcousticResetsStartFromAnEmptyRing)
{
    auto tail = [] (CNQFXVst& unit) { return runInPlace (unit, 1024, 64, sine440); };
    for (int selector : { kSelectorLoadDefaults, kSelectorResetState })
    {
        SCOPED_TRACE (selector);
        auto fresh = make (1);
        fresh->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
        fresh->vendorSpecific (selector, 0, nullptr, 0.0f);
        auto played = make (1);
        played->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
        runInPlace (*played, 70000, 500, loudNoise);
        played->vendorSpecific (selector, 0, nullptr, 0.0f);
        if (selector == kSelectorResetState)
        {
            // A reset keeps the smoothed knobs where they are; bring the fresh unit's there too.
            runInPlace (*fresh, 70000, 500, silence);
            fresh->vendorSpecific (selector, 0, nullptr, 0.0f);
        }
        EXPECT_EQ (tail (*fresh), tail (*played));
    }
}

TEST (PedalModelSignal, CompressorPeriodsFollowSignChanges)
{
    auto unit = make (0);
    const auto& state = dynamic_cast<CNQFXPdlCompMkVst&> (*unit).compState();
    auto alternating = [] (long n) { return (n % 2 == 0) ? 0.5f : -0.5f; };
    runInPlace (*unit, 32, 32, +alternating);
    EXPECT_EQ (state.periodCounter, 0) << "a sign change ends a period 16 samples after its start";
    runInPlace (*unit, 5, 5, +alternating);
    EXPECT_EQ (state.periodCounter, -5);
    // A constant input never changes sign: the period ends after 452 samples.
    auto unit2 = make (0);
    const auto& state2 = dynamic_cast<CNQFXPdlCompMkVst&> (*unit2).compState();
    auto constant = [] (long) { return 0.3f; };
    runInPlace (*unit2, 452, 452, +constant);
    EXPECT_EQ (state2.periodCounter, 0);
}

TEST (PedalModelSignal, UVibeMixZeroIsTheDryInput)
{
    auto unit = make (5);
    setValue (*unit, 2, 0.0f); // MIX
    std::vector<float> in;
    for (long n = 0; n < 2048; ++n)
        in.push_back (sine440 (n));
    const auto out = runInPlace (*unit, 2048, 256, sine440);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (out[i], in[i]);
}

TEST (PedalModelSignal, SablePhaseDepthZeroParksAtTheManualPosition)
{
    auto unit = make (6);
    setValue (*unit, 1, 0.0f);  // DEPTH
    setValue (*unit, 3, 90.0f); // MANUAL
    runInPlace (*unit, 88200, 1024, silence);
    auto& phaser = dynamic_cast<CNQFXPdlPhaserVst&> (*unit);
    EXPECT_NEAR (phaser.phaserState().coefficient, 0.977783322f - 0.364654571f, 1e-3f);
    // Each stored value reaches the block routine's state when the next block starts.
    setValue (*unit, 2, 100.0f); // RESONANCE
    EXPECT_NEAR (phaser.phaserState().feedbackTarget, -0.8f, 1e-6f);
    setValue (*unit, 2, 0.0f);
    EXPECT_EQ (phaser.phaserState().feedbackTarget, 0.0f);
}

TEST (PedalModelSignal, OctaveLpfZeroHoldsTheSquares)
{
    auto unit = make (7);
    setValue (*unit, CNQFXPdlOctaveVst::kLpf, 0.0f);
    EXPECT_EQ (dynamic_cast<CNQFXPdlOctaveVst&> (*unit).octaveState().pole, 1.0f);
}

namespace
{
// A decaying note, a louder one that drives every clamp, then silence: the tail.
float notesThenSilence (long n)
{
    const double t = static_cast<double> (n) / 44100.0;
    const double a = n < 2000 ? 0.3 * std::exp (-t * 8.0) : (n < 3500 ? 0.9 : 0.0);
    return static_cast<float> (a * (std::sin (2.0 * kPi * 196.0 * t) + 0.2 * std::sin (2.0 * kPi * 587.0 * t)));
}
} // namespace

// The drive models carry state across runs inside a block and across blocks (the clip stage's
// buffers, the post EQs' staggered lanes): how the host cuts the stream must not change a sample.
TEST (PedalModelSignal, DriveModelsGiveTheSameSamplesWhateverTheBlockSize)
{
    const long frames = 5000;
    for (int type = 9; type <= 17; ++type)
    {
        auto whole = make (type);
        const auto reference = runInPlace (*whole, frames, 256, notesThenSilence);
        for (int blockSize : {1, 2, 3, 63, 64, 65, 1000})
        {
            auto cut = make (type);
            EXPECT_EQ (runInPlace (*cut, frames, blockSize, notesThenSilence), reference)
                << "type " << type << ", blocks of " << blockSize;
        }
    }
}
