#include "AmpTestSupport.h"

#include <atomic>
#include <cstring>
#include <thread>

// The block routine: guards, smoothing, block independence, bounds, state clears, the hand-over of
// coefficient sets to the audio thread, and long runs of every model.

namespace
{
constexpr int kAmpFennel = 0, kAmpIsle68P = 5, kAmpKestrel = 16;

bool allFinite (const std::vector<float>& v)
{
    for (float x : v)
        if (!std::isfinite (x))
            return false;
    return true;
}

float peak (const std::vector<float>& v)
{
    float p = 0.0f;
    for (float x : v)
        p = std::max (p, std::fabs (x));
    return p;
}
} // namespace

TEST (CNQFXAmpVst, TinyInputIsFlushedInPlace)
{
    auto unit = amptest::make (kAmpFennel);
    std::vector<float> in{1e-10f, -3e-10f, 1e-9f, 0.0f}, out (4, 7.0f);
    float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    unit->processReplacing (ins, outs, 4);
    EXPECT_EQ (in[0], 0.0f);
    EXPECT_EQ (in[1], 0.0f);
    EXPECT_EQ (in[2], 1e-9f);
    for (float o : out)
        EXPECT_NE (o, 7.0f);
    unit->processReplacing (ins, outs, 0); // nothing to do, nothing touched
}

TEST (CNQFXAmpVst, SilenceStaysSilentForEveryModel)
{
    for (int type = 0; type < kNumAmpModels; ++type)
    {
        SCOPED_TRACE (amptest::nameOf (type));
        auto unit = amptest::make (type);
        const auto out = amptest::run (*unit, std::vector<float> (4096, 0.0f), 256);
        EXPECT_EQ (peak (out), 0.0f);
    }
}

TEST (CNQFXAmpVst, GainGlidesToItsTargetIn40Ms)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        SCOPED_TRACE (rate);
        auto unit = amptest::make (kAmpFennel, rate);
        unit->setValue (CNQFXAmpVst::kGain, 100);
        const int n = static_cast<int> (std::lround (0.040 * rate));
        amptest::run (*unit, std::vector<float> (static_cast<size_t> (n), 0.0f), 128);
        EXPECT_NEAR (unit->signalState().gainCurrent, 1.0f, 1.0e-3f);
        EXPECT_LT (unit->signalState().gainCurrent, 1.0f);
    }
}

TEST (CNQFXAmpVst, BlockSizeDoesNotChangeTheOutput)
{
    const auto signal = amptest::guitarLikeSignal (0.5, 44100.0);
    for (int type : {kAmpFennel, kAmpIsle68P, kAmpKestrel})
    {
        SCOPED_TRACE (amptest::nameOf (type));
        auto whole = amptest::make (type);
        auto split = amptest::make (type);
        const auto a = amptest::run (*whole, signal, static_cast<int> (signal.size()));
        const auto b = amptest::run (*split, signal, 37);
        ASSERT_EQ (a.size(), b.size());
        EXPECT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));
    }
}

TEST (CNQFXAmpVst, FullScaleSquareStaysInRange)
{
    std::vector<float> square (44100);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
    for (int type = 0; type < kNumAmpModels; ++type)
    {
        SCOPED_TRACE (amptest::nameOf (type));
        auto unit = amptest::make (type);
        unit->setValue (CNQFXAmpVst::kGain, 100);
        unit->setValue (CNQFXAmpVst::kOutput, 100);
        const auto out = amptest::run (*unit, square, 256);
        EXPECT_TRUE (allFinite (out));
        EXPECT_LE (peak (out), 1.0f);
        EXPECT_GT (peak (out), 0.0f);
        const AmpState& s = unit->signalState();
        for (float v : {s.hpfY1, s.preHpfY1, s.pxShelfY1, s.postEq3Y1, s.presY1, s.powerOut})
            EXPECT_LE (std::fabs (v), 1.0f);
    }
}

TEST (CNQFXAmpVst, ResetStateClearsThePreampButNotThePowerStage)
{
    auto unit = amptest::make (kAmpFennel);
    amptest::run (*unit, amptest::guitarLikeSignal (0.1, 44100.0), 256);
    const AmpState before = unit->signalState();
    ASSERT_NE (before.powerRing[0] + before.powerRing[1] + before.powerRing[2] + before.powerRing[3], 0.0f);
    unit->resetState();
    std::vector<float> one{0.0f};
    amptest::run (*unit, one, 1);
    const AmpState& s = unit->signalState();
    EXPECT_EQ (s.briteLp, 0.0);
    EXPECT_EQ (s.hpfY1, 0.0f);
    EXPECT_EQ (s.preEq2Y1, 0.0);
    EXPECT_EQ (s.toneY1, 0.0);
    EXPECT_EQ (s.preHist[0], 0.0);
    EXPECT_EQ (s.preClipHist[3][1], 0.0f);
    // The power stage runs on from where it was (and feeds the sections after it at once).
    EXPECT_EQ (s.powerDecimHist[4], before.powerDecimHist[0]);
    EXPECT_GT (s.gainCurrent, 0.3f);
}

TEST (CNQFXAmpVst, TonePositionChoosesWhereTheStackRuns)
{
    const auto signal = amptest::guitarLikeSignal (0.2, 44100.0);
    auto before = amptest::make (kAmpFennel), after = amptest::make (kAmpFennel), none = amptest::make (kAmpFennel);
    after->setValue (CNQFXAmpVst::kTonePosition, 1);
    none->setValue (CNQFXAmpVst::kTonePosition, 5);
    const auto a = amptest::run (*before, signal, 256);
    const auto b = amptest::run (*after, signal, 256);
    amptest::run (*none, signal, 256);
    EXPECT_NE (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));
    EXPECT_EQ (none->signalState().toneY1, 0.0);
    EXPECT_NE (before->signalState().toneY1, 0.0);
}

// A knob turned while the audio thread runs: every block sees one complete coefficient set, never
// a band-pass with some coefficients from the old position and some from the new.
TEST (CNQFXAmpVst, KnobChangesReachTheAudioThreadWhole)
{
    auto unit = amptest::make (kAmpIsle68P);
    unit->setValue (CNQFXAmpVst::kBass, 0);
    auto low = unit->currentCoefficients().toneStack;
    unit->setValue (CNQFXAmpVst::kBass, 100);
    auto high = unit->currentCoefficients().toneStack;
    std::vector<float> in (8), out (8);
    // The direct calls above reach the block routine at the first block that finds no writer busy
    // (until then a block runs on the last set handed over, neither low nor high): one block before
    // the knob turns, so that every block after it must run on low or on high.
    {
        float* ins[] = {in.data()};
        float* outs[] = {out.data()};
        unit->processReplacing (ins, outs, 8);
        ASSERT_EQ (0, std::memcmp (&unit->activeCoefficients().toneStack, &high, sizeof (high)));
    }

    std::atomic<bool> stop{false};
    std::thread knob (
        [&]
        {
            // Through the selector, as the engine turns it: the writer's side of the hand-over.
            for (int i = 0; i < 20000; ++i)
            {
                float bass = (i & 1) != 0 ? 0.0f : 100.0f;
                float fc = static_cast<float> (200 + i % 5000);
                unit->vendorSpecific (kSelectorSetValue, CNQFXAmpVst::kBass, &bass, -1.0f);
                unit->vendorSpecific (kSelectorSetValue, CNQFXAmpVst::kPreEq2Fc, &fc, -1.0f);
            }
            stop = true;
        });
    long torn = 0, blocks = 0;
    while (!stop.load() || blocks < 1000)
    {
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.3f * std::sin (0.05f * static_cast<float> (blocks * 8 + static_cast<long> (i)));
        float* ins[] = {in.data()};
        float* outs[] = {out.data()};
        unit->processReplacing (ins, outs, 8);
        const AmpBiquad& s = unit->activeCoefficients().toneStack;
        const bool isLow = std::memcmp (&s, &low, sizeof (s)) == 0;
        const bool isHigh = std::memcmp (&s, &high, sizeof (s)) == 0;
        torn += (isLow || isHigh) ? 0 : 1;
        ++blocks;
        for (float o : out)
            ASSERT_TRUE (std::isfinite (o));
    }
    knob.join();
    EXPECT_EQ (torn, 0);
}

// Thirty seconds of plucked notes with gaps through every model: finite, audible output. The gaps
// let every memory decay, which is where denormal arithmetic would appear.
TEST (CNQFXAmpVst, ThirtySecondsOfGuitarThroughEveryModel)
{
    const auto signal = amptest::guitarLikeSignal (30.0, 44100.0);
    for (int type = 0; type < kNumAmpModels; ++type)
    {
        SCOPED_TRACE (amptest::nameOf (type));
        auto unit = amptest::make (type);
        const auto out = amptest::run (*unit, signal, 256);
        EXPECT_TRUE (allFinite (out));
        EXPECT_GT (peak (out), 1.0e-3f);
        EXPECT_LE (peak (out), 1.0f);
        // The last gap decays back to exact silence.
        EXPECT_LT (std::fabs (out.back()), 1.0e-3f);
    }
}

TEST (CNQFXAmpVst, StableAtEveryRateAndBlockSize)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (int block : {64, 256, 1024})
            for (int type : {0, 3, 4, 9, 13, 15, 17})
            {
                SCOPED_TRACE (testing::Message() << amptest::nameOf (type) << " " << rate << " Hz, " << block);
                auto unit = amptest::make (type, rate);
                const auto out = amptest::run (*unit, amptest::guitarLikeSignal (1.0, rate, 7), block);
                EXPECT_TRUE (allFinite (out));
                EXPECT_GT (peak (out), 1.0e-3f);
            }
}
