/*
 * Checks gain, pan, DC cut, fades and peak metering against values worked out by hand.
 * CDynamicControl processes the caller's channel arrays in place, and the fade tests reach
 * CFadeControl both through it and directly. Settings are made first and process is called
 * afterwards; duration, rate and position together decide which gain a frame gets, so their order
 * matters in the fade tests. Unless a test sets another rate, frame counts are at 44100 Hz.
 */
#include "externals/Kelpie/library/transport/CDynamicControl.h"
#include "externals/Kelpie/library/transport/CFadeControl.h"
#include "externals/Kelpie/library/transport/CPanControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (CDynamicControl, FreshControlOnlyMetersAndPeaksResetToMinus200)
{
    CDynamicControl dc (2);
    std::vector<float> l (64, 0.5f), r (64, -0.25f);
    float* data[2] = { l.data(), r.data() };
    dc.process (data, 64);
    EXPECT_EQ (l[10], 0.5f);
    EXPECT_EQ (r[10], -0.25f);
    EXPECT_TRUE (dc.isNeutral());
    // 0.5 is -6.02 dB, but the meter is expected to give exactly -6.0. Reading clears the peak,
    // and a channel that does not exist reads as -200 too.
    EXPECT_EQ (dc.getPeakAndReset (0), -6.0f);
    EXPECT_EQ (dc.getPeakAndReset (0), -200.0f);
    EXPECT_EQ (dc.getPeakAndReset (7), -200.0f);
}

TEST (CPanControl, WorkedPans)
{
    struct Row
    {
        unsigned channels;
        float pan, stored, left, right;
        bool bypass;
    };
    // The gains follow sqrt(2) times cosine and sine of (pan + 1) * 45 degrees. Pan 0.5 gives 67.5
    // degrees: 1.4142 * 0.3827 = 0.5412 left and 1.4142 * 0.9239 = 1.3066 right. Pan is clamped to
    // -1..1, and with one channel it is stored as 0 and bypassed.
    const Row rows[] = {
        { 2, 0.5f, 0.5f, 0.5411961f, 1.3065630f, false },
        { 1, 0.5f, 0.0f, 1.0f, 1.0f, true },
        { 2, 0.0f, 0.0f, 1.0f, 1.0f, true },
        { 2, -3.0f, -1.0f, 1.4142135f, 0.0f, false },
        { 2, 1.0f, 1.0f, 0.0f, 1.4142135f, false },
    };
    for (const auto& r : rows)
    {
        CPanControl p (r.channels);
        EXPECT_EQ (p.setPan (r.pan), r.stored);
        EXPECT_NEAR (p.getLeftGain(), r.left, 1e-6f);
        EXPECT_NEAR (p.getRightGain(), r.right, 1e-6f);
        EXPECT_EQ (p.isBypassed(), r.bypass);
        // Constant power: 0.5412 squared plus 1.3066 squared is 0.2929 + 1.7071 = 2, the same sum
        // as two unity gains in the centre.
        EXPECT_NEAR (p.getLeftGain() * p.getLeftGain() + p.getRightGain() * p.getRightGain(), r.bypass ? 2.0f : 2.0f, 1e-5f);
    }
}

TEST (CDynamicControl, GainDoublesAtSixDecibelsAndUnityTouchesNothing)
{
    CDynamicControl dc (2);
    std::vector<float> l (16, 0.25f), r (16, -0.125f);
    float* data[2] = { l.data(), r.data() };
    dc.setGainDb (6.020599913279624f);
    dc.process (data, 16);
    EXPECT_NEAR (l[3], 0.5f, 1e-6f);
    EXPECT_NEAR (r[3], -0.25f, 1e-6f);
    dc.setGainDb (0.0f);
    // Assigning the same size keeps the vector's storage, so the pointer in data stays valid.
    l.assign (16, std::nanf (""));
    dc.process (data, 16);
    EXPECT_TRUE (std::isnan (l[0]));
}

TEST (CDynamicControl, DcCutDecaysWithItsTimeConstantAndRestartsWhenSwitched)
{
    CDynamicControl dc (1);
    dc.setDcCut (1);
    // A constant input of 1 decays as R to the power n. The time constant is 1 / (1 - R), about
    // 7692 samples, which is why x[7692] is near exp(-1) = 0.368.
    const float R = 0.9998700022697449f;
    std::vector<float> x (7700, 1.0f);
    float* data[1] = { x.data() };
    dc.process (data, 7700);
    EXPECT_FLOAT_EQ (x[0], 1.0f);
    EXPECT_NEAR (x[1], R, 1e-6f);
    EXPECT_NEAR (x[7692], std::exp (-1.0f), 2e-3f);
    dc.setDcCut (0);
    dc.setDcCut (1);
    std::vector<float> y (4, 1.0f);
    float* d2[1] = { y.data() };
    dc.process (d2, 4);
    // Had the filter kept its state through the switch, the output would go on from about 0.37
    // instead of starting at 1.
    EXPECT_FLOAT_EQ (y[0], 1.0f);
}

TEST (CFadeControl, TenSecondSongWithFiveSecondFadesLeavesOneSecond)
{
    CDynamicControl dc (2);
    dc.setDurationSeconds (10.0);
    dc.setFade (1, 5.0f, 1, 5.0f);
    // 5 + 5 s would fill the song, so both fades shrink evenly to leave one second: (441000 -
    // 44100) / 2 = 198450 frames, or 4.5 s.
    EXPECT_EQ (dc.getFadeInFrames(), 198450);
    EXPECT_EQ (dc.getFadeOutStartFrame(), 441000 - 198450);
    EXPECT_FLOAT_EQ (dc.getFadeInSeconds(), 4.5f);
    EXPECT_FLOAT_EQ (dc.getFadeOutSeconds(), 4.5f);
    int inCurve = 0, outCurve = 0;
    float inS = 0, outS = 0;
    dc.getFade (&inCurve, &inS, &outCurve, &outS);
    EXPECT_EQ (inCurve, 1);
    EXPECT_FLOAT_EQ (outS, 4.5f);
    // A song of one second: two equal fades shrink to nothing.
    dc.setDurationSeconds (1.0);
    EXPECT_EQ (dc.getFadeInFrames(), 0);
    // Fade times survive a change of song and rate.
    dc.setDurationSeconds (10.0);
    dc.setSampleRate (48000);
    // 4.5 s * 48000 = 216000. This works only because the requested 5 s are kept apart from the
    // shortened times; the one-second song would otherwise have left 0.
    EXPECT_EQ (dc.getFadeInFrames(), 216000);
}

TEST (CFadeControl, StartOffsetOfElevenFramesSilencesTheFirstFrames)
{
    CDynamicControl dc (1);
    dc.setDurationSeconds (10.0);
    dc.setFade (1, 1.0f, 0, 0.0f);
    dc.setStartSeconds (12.0 / 48000.0);
    // 12 / 48000 s is 11.025 frames at 44100 Hz, cut to 11.
    EXPECT_EQ (dc.getFadeControl().getStartOffset(), 11u);
    dc.setPositionSeconds (0.0);
    std::vector<float> x (64, 1.0f);
    float* data[1] = { x.data() };
    dc.process (data, 64);
    // Frames 0 to 10 lie before the start offset; frame 11 is the first of the fade, whose gain is
    // 0. The one-second fade then rises by 1/44100 a frame.
    for (int i = 0; i <= 11; ++i)
        EXPECT_EQ (x[static_cast<size_t> (i)], 0.0f) << i;
    EXPECT_NEAR (x[12], 1.0f / 44100.0f, 1e-9f);
    EXPECT_EQ (dc.getFadeControl().getPositionFrames(), 64);
}

TEST (CFadeControl, FadeOutEndsInSilenceAndRateZeroIsRefused)
{
    CFadeControl f (1);
    f.setDuration (2.0);
    f.setFadeOutCurve (2);
    f.setFadeOutTime (0.5);
    EXPECT_EQ (f.getFadeOutStart(), 88200 - 22050);
    EXPECT_EQ (f.setSampleRate (0), 44100u);
    // Four frames before the end: x[3] is the last frame of the song and already silent, and x[4]
    // onwards lies past the end and must stay silent.
    f.setPosition (2.0 - 4.0 / 44100.0);
    std::vector<float> x (8, 1.0f);
    float* data[1] = { x.data() };
    f.process (data, 8);
    EXPECT_GT (x[0], 0.0f);
    EXPECT_EQ (x[3], 0.0f);
    EXPECT_EQ (x[7], 0.0f);
}
