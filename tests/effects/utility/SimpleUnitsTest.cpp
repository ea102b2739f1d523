/*
 * Sets the simple units' parameters by index, then checks what they read back as numbers or text,
 * the coefficients and gains designed from them, and the samples they produce. Expected results
 * are literals, a second unit run beside the first, or a plain recomputation of the filter rule;
 * where two paths must agree the samples are compared bit for bit. A unit keeps its settings and
 * filter memories from call to call, so the order of statements within a test matters. The stereo
 * shelf test recomputes both filter stages by hand, and the last test checks the block allocator
 * by itself.
 */
#include "effects/utility/CNQFXHpfVst.h"
#include "effects/utility/CNQFXLoudnessVst.h"
#include "effects/utility/CNQFXNoiseReductionVst.h"
#include "effects/utility/CNQFXPickupVst.h"
#include "effects/utility/CNQFXProgramLevelVst.h"
#include "effects/utility/CNQFXShelvingHighEqDeEmphasisVst.h"
#include "effects/utility/CNQFXShelvingHighEqEmphasisMonoVst.h"
#include "tests/effects/utility/UnitTestHelpers.h"
#include "effects/framework/DspBlock.h"
#include "effects/framework/FilterDesign.h"
#include "effects/framework/ParameterRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

TEST (CNQFXHpfVst, FixedPoleDcBlockerAndTexts)
{
    CNQFXHpfVst hpf (nullptr);
    EXPECT_EQ (hpf.getAeffect()->uniqueID, 0x48504654);
    EXPECT_EQ (vendorText (hpf, 0), "1.000000Hz");
    EXPECT_EQ (vendorText (hpf, 1), "");
    VstInt32 count = -1;
    // The count starts at -1, which neither query answers, so a call that wrote nothing would fail
    // the check instead of passing on a leftover value.
    hpf.vendorSpecific (kSelectorCount, 0, &count, -1.0f);
    EXPECT_EQ (count, 0);
    hpf.vendorSpecific (kSelectorCount, 1, &count, -1.0f);
    EXPECT_EQ (count, 1);

    // A constant 1.0 is a step into a filter at rest: the first sample passes whole, then the
    // output decays as 0.99987^n. The buffer has to reach past sample 7692, where 0.99987^7692 is
    // about 1/e.
    float in[8000], out[8000];
    for (float& v : in)
        v = 1.0f;
    float* ip = in;
    float* op = out;
    hpf.processReplacing (&ip, &op, 8000);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_NEAR (out[7692], std::exp (-1.0), 0.01); // time constant 1/(1 − 0.99987) samples

    vendorSetValue (hpf, 0, 80.0f);
    EXPECT_NEAR (vendorGetValue (hpf, 0), 80.0f, 1e-3f);
    // Beyond the knob's range the value reads back as set: the audio path keeps its fixed pole.
    for (const float beyond : { 5000.0f, 0.5f })
    {
        vendorSetValue (hpf, 0, beyond);
        EXPECT_NEAR (vendorGetValue (hpf, 0), beyond, 1e-3f);
    }
    // The text belongs to the last value the loop set, 0.5, so reordering that list changes the
    // string expected here.
    EXPECT_EQ (vendorText (hpf, 0), "0.500000Hz");
    {
        CNQFXHpfVst twin (nullptr);
        // The two units get separate copies of the same input, because a unit may write flushed
        // samples back into the buffer it reads from.
        float a[512], b[512], ya[512], yb[512];
        for (int i = 0; i < 512; ++i)
            a[i] = b[i] = 0.5f * std::sin (0.01f * static_cast<float> (i)) + 0.25f;
        float* ap = a;
        float* bp = b;
        float* yap = ya;
        float* ybp = yb;
        CNQFXHpfVst set (nullptr);
        vendorSetValue (set, 0, 5000.0f);
        set.processReplacing (&ap, &yap, 512);
        twin.processReplacing (&bp, &ybp, 512);
        // Only one of the two had its cutoff moved, to 5000 Hz. Equal bytes show that the setting
        // is stored and displayed but does not reach the audio path.
        EXPECT_EQ (std::memcmp (ya, yb, sizeof ya), 0) << "the cutoff changed the sound";
    }
    // This reads the coefficients designed from the stored cutoff, still 0.5 Hz here. They follow
    // the sample rate even though the cutoff does not change the sound.
    const float designedAt44 = hpf.getState().coefficients.a1;
    hpf.setSampleRate (96000.0f);
    EXPECT_NE (hpf.getState().coefficients.a1, designedAt44); // redesigned for the new rate

    // An input of 1e-12 is small enough to be flushed, and the zero must appear in the caller's
    // own input buffer, not just in the output.
    float tiny = 1e-12f;
    float* tp = &tiny;
    float o = 0.0f;
    float* opp = &o;
    hpf.processReplacing (&tp, &opp, 1);
    EXPECT_EQ (tiny, 0.0f);
}

// The pair shares one corner and has opposite gains, so the second filter is the inverse of the
// first. That holds only while neither unit clamps and both are designed for the same rate.
TEST (CNQFXShelvingHighEqVst, EmphasisThenDeEmphasisRestoresTheInput)
{
    CNQFXShelvingHighEqEmphasisMonoVst emphasis (nullptr);
    CNQFXShelvingHighEqDeEmphasisVst deEmphasis (nullptr);
    char text[32];
    emphasis.getParameterDisplay (0, text);
    EXPECT_STREQ (text, "3581");
    emphasis.getParameterDisplay (1, text);
    EXPECT_STREQ (text, "4.5");
    deEmphasis.getParameterDisplay (1, text);
    EXPECT_STREQ (text, "-4.5");
    deEmphasis.getEffectName (text);
    EXPECT_STREQ (text, "DE EMPHASIS");
    deEmphasis.getParameterName (2, text);
    EXPECT_STREQ (text, "");
    // Both numbers follow from the texts above at 44100 Hz. With K = tan(pi * 3581 / 44100) =
    // 0.26079 and V = 10^(4.5 / 20) = 1.6788, the boost has b0 = (V + K * V) / (1 + K * V) =
    // 1.4721, and the cut has its pole at (1 - K) / (1 + K) = 0.5863.
    EXPECT_NEAR (emphasis.getState().coefficients.b0, 1.4721108f, 1e-6f);
    EXPECT_NEAR (deEmphasis.getState().coefficients.a1, 0.5863135f, 1e-6f);

    for (float rate : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        emphasis.setSampleRate (rate);
        deEmphasis.setSampleRate (rate);
        std::vector<float> x (4096), y (4096), l (4096), r (4096);
        // The tones add up to at most 0.5, and the shelf lifts a steady tone by at most 1.68, so
        // the emphasised signal stays near 0.84 or below. A louder input would meet the clamp at
        // 1.0 and could not be restored.
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = 0.3f * std::sin (0.05f * i) + 0.2f * std::sin (1.3f * i);
        const auto original = x;
        float* xp = x.data();
        float* yp = y.data();
        emphasis.processReplacing (&xp, &yp, 4096);
        // The emphasis unit is mono and the de-emphasis unit stereo, so the mono result is fed to
        // both channels, each from its own buffer.
        std::vector<float> y2 = y;
        float* ins[2] = { y.data(), y2.data() };
        float* outs[2] = { l.data(), r.data() };
        deEmphasis.processReplacing (ins, outs, 4096);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            ASSERT_NEAR (l[i], original[i], 1e-5f) << i;
            ASSERT_NEAR (r[i], original[i], 1e-5f) << i;
        }
    }
    float one = 1.0f, o = 0.0f;
    float* ip = &one;
    float* op = &o;
    // A new unit is needed here: with its memories at rest the first output is just b0 * 1.0 =
    // 1.472 before the clamp, while the unit used above would add what it remembers.
    CNQFXShelvingHighEqEmphasisMonoVst fresh (nullptr);
    fresh.processReplacing (&ip, &op, 1);
    EXPECT_EQ (o, 1.0f); // clamped, not 1.47
}

// Both knobs of the shelf read back what was set, beyond their ranges too, and the shelf sounds
// that value where it is stable. A corner at or past 0 Hz or Nyquist, or a gain far past any use,
// would put the pole on or outside the unit circle: the shelf then runs at the nearest stable
// design, and an impulse still dies away.
TEST (CNQFXShelvingHighEqVst, ValuesBeyondTheRangeReadBackAndNeverMakeTheShelfRing)
{
    // The table holds factories rather than units, so that each row below starts from default
    // settings and empty filter memories.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<CNQFXShelvingHighEqVst>()>>> units = {
        {"emphasis mono", [] { return std::make_unique<CNQFXShelvingHighEqEmphasisMonoVst> (nullptr); }},
        {"de-emphasis", [] { return std::make_unique<CNQFXShelvingHighEqDeEmphasisVst> (nullptr); }},
    };
    // An impulse of 0.01 and then silence: the largest output sample of the last 4096 of 44100.
    const auto tail = [] (CNQFXShelvingHighEqVst& unit) {
        const int channels = unit.getAeffect()->numInputs;
        // The output buffers are copied from the input while it is still all zeros; the impulse is
        // written only afterwards.
        std::vector<std::vector<float>> in (static_cast<size_t> (channels), std::vector<float> (44100, 0.0f)), out = in;
        std::vector<float*> ip, op;
        for (int c = 0; c < channels; ++c)
        {
            in[static_cast<size_t> (c)][0] = 0.01f;
            ip.push_back (in[static_cast<size_t> (c)].data());
            op.push_back (out[static_cast<size_t> (c)].data());
        }
        unit.processReplacing (ip.data(), op.data(), 44100);
        float most = 0.0f;
        for (const auto& channel : out)
            for (size_t i = channel.size() - 4096; i < channel.size(); ++i)
                most = std::max (most, std::fabs (channel[i]));
        return most;
    };
    for (const auto& [name, make] : units)
    {
        SCOPED_TRACE (name);
        // Index 0 is the corner in Hz and index 1 the gain in dB. These rows lie where the shelf
        // can use the value exactly as it was set.
        const struct
        {
            int index;
            float value;
        } stable[] = { { 0, 20000.0f }, { 0, 50.0f }, { 1, 30.0f }, { 1, -80.0f } };
        for (const auto& row : stable)
        {
            auto unit = make();
            vendorSetValue (*unit, row.index, row.value);
            EXPECT_NEAR (vendorGetValue (*unit, row.index), row.value, 1e-2f) << row.value;
            // Designed as set: the coefficients of the value itself at the unit's rate.
            FilterCoefficients expected;
            // With two parameters, 1 - index picks the one this row left alone. For the row { 0,
            // 20000 } it reads the default gain, so the expected design is 20000 Hz at 4.5 dB for
            // the emphasis unit and at -4.5 dB for the de-emphasis unit.
            const float other = vendorGetValue (*unit, 1 - row.index);
            designFirstOrderHighShelfAt (44100.0, row.index == 0 ? row.value : other, row.index == 1 ? row.value : other, expected);
            EXPECT_FLOAT_EQ (unit->getState().coefficients.a1, expected.a1) << row.value;
            EXPECT_FLOAT_EQ (unit->getState().coefficients.b0, expected.b0) << row.value;
        }
        // The rows take both limits themselves as well as values past them. At 0 Hz K = tan(pi * f
        // / rate) is 0 and a pole at (1 - K) / (1 + K) sits at 1; at 22050 Hz, Nyquist for 44100,
        // K grows without bound and the pole tends to -1.
        const struct
        {
            int index;
            float value;
        } unsafe[] = { { 0, 0.0f }, { 0, -500.0f }, { 0, 22050.0f }, { 0, 30000.0f }, { 1, 400.0f }, { 1, -900.0f } };
        for (const auto& row : unsafe)
        {
            auto unit = make();
            vendorSetValue (*unit, row.index, row.value);
            EXPECT_NEAR (vendorGetValue (*unit, row.index), row.value, 1e-2f) << row.value;
            const auto& k = unit->getState().coefficients;
            EXPECT_TRUE (std::isfinite (k.b0) && std::isfinite (k.b1)) << row.value;
            // The a1 term feeds back the previous output, so a magnitude below 1 is the whole
            // stability condition for a first-order filter. A NaN also fails this comparison,
            // which is why a1 is left out of the finite check above.
            EXPECT_LT (std::fabs (k.a1), 1.0f) << row.value;
            // What stays is at most the dead band of the anti-denormal offset's rounding around a
            // pole near DC (the 1 Hz corner): a residue below -100 dB of full scale.
            EXPECT_LT (tail (*unit), 1e-5f) << "the shelf still rings at " << row.value;
        }
        // No number is no value: the last one stays.
        auto unit = make();
        vendorSetValue (*unit, 0, std::nanf (""));
        EXPECT_NEAR (vendorGetValue (*unit, 0), 3581.0f, 1e-2f);
    }
}

TEST (CNQFXProgramLevelVst, GainTableAndTexts)
{
    CNQFXProgramLevelVst unit (nullptr);
    EXPECT_EQ (vendorText (unit, 0), "5.0");
    const struct
    {
        // From 100 up the rows lie on a line, 1.4125376 * (1 + 0.03 * (level - 100)): 101 gives a
        // factor of 1.03, 150 gives 2.5 and 200 gives 4. Below 100 the gain follows another curve,
        // with 0.75 of the value at 100 for level 50.
        float level;
        float gain;
    } table[] = { { 0, 0.0f }, { 50, 1.0594f }, { 100, 1.4125f }, { 150, 3.5313f }, { 200, 5.6502f }, { 101, 1.4125376f * 1.03f } };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.level);
        vendorSetValue (unit, 0, row.level);
        EXPECT_NEAR (unit.currentGain(), row.gain, 2e-4f);
        float l = 0.5f, r = -0.25f;
        float* io[2] = { &l, &r };
        // Input and output are the same buffers, so the unit must work in place. The very first
        // sample after a change already has the full new gain, and at level 200 the left one
        // becomes 0.5 * 5.65 = 2.83 without being clamped.
        unit.processReplacing (io, io, 1);
        EXPECT_NEAR (l, 0.5f * row.gain, 1e-4f);
        EXPECT_NEAR (r, -0.25f * row.gain, 1e-4f);
    }
    vendorSetValue (unit, 0, 123.9f);
    // The text shows tenths of the whole level, cut and not rounded: 123.9 counts as 123 and reads
    // 12.3, where rounding would give 12.4.
    EXPECT_EQ (vendorText (unit, 0), "12.3");
    unit.setParameter (0, 1.0f);
    EXPECT_EQ (vendorGetValue (unit, 0), 200.0f);
    EXPECT_EQ (unit.getParameter (0), 1.0f);
    vendorSetValue (unit, 0, 5000.0f); // a damaged program: held to 200, not +40 dB
    EXPECT_NEAR (unit.currentGain(), 5.6502f, 2e-4f);
    unit.loadDefaults();
    EXPECT_EQ (vendorGetValue (unit, 0), 50.0f);
}

TEST (CNQFXLoudnessVst, MixScalesShelvesAndTrim)
{
    CNQFXLoudnessVst unit (nullptr);
    // With the default settings the input gain and the high shelf's b0 are exactly 1, so these
    // checks must come before the first change of the mix.
    EXPECT_EQ (unit.getState().inputGain, 1.0f);
    EXPECT_EQ (unit.getState().highShelf.b0, 1.0f);
    vendorSetValue (unit, 0, 50.0f);
    // Half the mix gives three quarters of each full figure, not half: 0.75 * 8.6 = 6.45, 0.75 *
    // 9.3 = 6.975 and 0.75 * -0.9 = -0.675.
    EXPECT_NEAR (unit.currentLowGainDb(), 6.45f, 1e-4f);
    EXPECT_NEAR (unit.currentHighGainDb(), 6.975f, 1e-4f);
    EXPECT_NEAR (unit.currentTrimDb(), -0.675f, 1e-4f);
    vendorSetValue (unit, 0, 100.0f);
    const auto& s = unit.getState();
    // This is the filter's response at z = 1. The feedback term is added in these units, which is
    // why a1 is subtracted in the denominator. A low shelf has its full gain here.
    auto dcGain = [] (const FilterCoefficients& c) { return (c.b0 + c.b1) / (1.0f - c.a1); };
    // At z = -1 the odd terms change sign, giving the response at Nyquist, where a high shelf
    // reaches its full gain.
    auto nyquistGain = [] (const FilterCoefficients& c) { return (c.b0 - c.b1) / (1.0f + c.a1); };
    EXPECT_NEAR (20 * std::log10 (dcGain (s.lowShelf)), 8.6, 1e-3);
    EXPECT_NEAR (20 * std::log10 (nyquistGain (s.highShelf)), 9.3, 1e-3);
    EXPECT_NEAR (20 * std::log10 (s.inputGain), -0.9, 1e-4);
    EXPECT_EQ (vendorText (unit, 5), "-0.9dB");
    unit.setParameter (1, 0.0f);
    EXPECT_EQ (vendorGetValue (unit, 1), 1.0f);
    EXPECT_EQ (unit.getParameter (1), 0.0f);
    vendorSetValue (unit, 1, 0.0f); // a 0 Hz corner from a setting is held to 1 Hz
    EXPECT_EQ (vendorGetValue (unit, 1), 1.0f);
    const float a1At44 = unit.getState().lowShelf.a1;
    unit.setSampleRate (96000.0f);
    EXPECT_NE (unit.getState().lowShelf.a1, a1At44);
}

TEST (CNQFXNoiseReductionVst, SensTableAndGate)
{
    CNQFXNoiseReductionVst unit (nullptr);
    const struct
    {
        // The display is a fifth of the stored value, so 25 reads 5.0 and 50 reads 10.0, while 0
        // reads OFF. As the value rises both the open scale and the floor fall, and at 50 the
        // floor is exactly 0.
        float sens;
        float openScale, floor;
        const char* text;
    } table[] = { { 0, 0.9999696f, 0.9999696f, "OFF" }, { 25, 0.2687378f, 0.2499924f, "5.0" }, { 50, 0.0249939f, 0.0f, "10.0" } };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.text);
        vendorSetValue (unit, 0, row.sens);
        EXPECT_NEAR (unit.getState().openScale, row.openScale, 2e-7f);
        EXPECT_NEAR (unit.getState().floorOffset, row.floor, 2e-7f);
        EXPECT_EQ (vendorText (unit, 0), row.text);
    }
    vendorSetValue (unit, 0, 30.7f);
    // Fractions are dropped when the value is set, so 30.7 is stored as 30 and its text is 30 / 5
    // = 6.0.
    EXPECT_EQ (vendorGetValue (unit, 0), 30.0f);
    EXPECT_EQ (vendorText (unit, 0), "6.0");
    vendorSetValue (unit, 0, -7.0f);
    EXPECT_EQ (vendorGetValue (unit, 0), 0.0f);

    vendorSetValue (unit, 0, 50.0f);
    unit.resetState();
    // The signal is a steady 0.5 while the key is silent for two samples and then 0.1, so only the
    // key can explain the change at the output. The floor of 0 at this setting is what makes the
    // closed gate give exact silence.
    float sig[4] = { 0.5f, 0.5f, 0.5f, 0.5f }, key[4] = { 0.0f, 0.0f, 0.1f, 0.1f }, out[4];
    float* ins[2] = { sig, key };
    float* outs[1] = { out };
    unit.processReplacing (ins, outs, 4);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_NEAR (out[2], 0.5f, 1e-6f); // the key opens the gate on its own sample
    vendorSetValue (unit, 0, 40.0f);
    unit.loadDefaults();
    // Unlike the program level unit, this one keeps its current value when defaults are loaded: 40
    // stays 40.
    EXPECT_EQ (vendorGetValue (unit, 0), 40.0f);
}

TEST (CNQFXPickupVst, VoicingsToneAndClipper)
{
    CNQFXPickupVst unit (nullptr);
    EXPECT_EQ (vendorText (unit, 0), "Humbacker > Single");
    EXPECT_EQ (vendorText (unit, 1), "5.0");
    EXPECT_NEAR (unit.getState().combDelayedGain, 0.4999847f, 1e-7f);
    EXPECT_EQ (unit.getState().combDelay, 3);

    vendorSetValue (unit, 0, 1.0f);
    // Choosing a type also loads values into other parameters, here the band gains at 9 and 12,
    // and changes the comb's delay from 3 to 6.
    EXPECT_EQ (vendorGetValue (unit, 12), -28.0f);
    EXPECT_EQ (vendorText (unit, 12), "-28.000000dB");
    EXPECT_EQ (unit.getState().combDelay, 6);
    EXPECT_EQ (vendorText (unit, 9), "1.000000dB");

    vendorSetValue (unit, 0, 2.0f);
    vendorSetValue (unit, 1, 0.0f);
    // For this type the tone knob sets the comb's delay, from 1 sample at 0 to 51 at 100. The next
    // type has the same comb gain with the opposite sign.
    EXPECT_EQ (unit.getState().combDelay, 1);
    EXPECT_EQ (unit.getState().combDelayedGain, 0.25f);
    vendorSetValue (unit, 1, 100.0f);
    EXPECT_EQ (unit.getState().combDelay, 51);
    vendorSetValue (unit, 0, 3.0f);
    EXPECT_EQ (unit.getState().combDelayedGain, -0.25f);
    vendorSetValue (unit, 0, 7.0f); // out of range from a setting: the last type, not past the table
    EXPECT_EQ (vendorText (unit, 0), "Phase Out");

    // The curve interpolates linearly: 5 lies midway between two table entries, giving about
    // 0.04999. Past the top, at 101, it returns 0 rather than reading on beyond the table.
    EXPECT_FLOAT_EQ (CNQFXPickupVst::toneCurve (5), 0.0333262f + (0.0666524f - 0.0333262f) * 0.5f);
    EXPECT_EQ (CNQFXPickupVst::toneCurve (101), 0.0f);

    // Type 0, TONE 0 and flat bands: 1.0 becomes v = 0.5 and leaves the clipper as 0.75.
    vendorSetValue (unit, 0, 0.0f);
    vendorSetValue (unit, 1, 0.0f);
    // The bands are flattened after the type is chosen, since choosing a type may load band gains
    // of its own and would overwrite zeros set earlier.
    for (int g : { 3, 6, 9, 12 })
        vendorSetValue (unit, g, 0.0f);
    unit.resetState();
    float x = 1.0f, y = 0.0f;
    float* ip = &x;
    float* op = &y;
    unit.processReplacing (&ip, &op, 1);
    EXPECT_FLOAT_EQ (y, 0.75f);

    const float b0At44 = unit.getState().bands[1].b0;
    vendorSetValue (unit, 6, -4.0f);
    // Taken after the band has its -4 dB gain, so that the comparison below sees one setting
    // designed at two rates.
    const float designed44 = unit.getState().bands[1].a1;
    unit.setSampleRate (96000.0f);
    EXPECT_NE (unit.getState().bands[1].a1, designed44);
    (void) b0At44;
}

// The stereo shelves run both channels in one loop when no output overlaps the other channel's
// input, one channel after the other when one does, and clear silence that meets settled filters.
// All three give the samples of the plain per-sample rule, the input's flush included: silence (with
// tiny samples to flush) into filters at rest, then notes and silence again after them.
TEST (StereoShelves, EveryPathGivesThePlainRule)
{
    // 64 * 400 = 25600 frames span the whole pattern of the source in stretches of 6000: silence
    // at first, notes from 6000, silence again from 18000 and notes once more from 24000.
    constexpr int block = 64, blocks = 400;
    const auto source = [] (int c, long i) -> float {
        const long t = i % 6000;
        if ((i / 6000) % 3 == 0)
            return t % 7 == 3 ? 1.0e-10f * (c == 0 ? 1.0f : -1.0f) : 0.0f; // silence with tiny samples
        return static_cast<float> (0.8 * std::exp (-t / 900.0) * std::sin (0.03 * (c + 1) * static_cast<double> (t)));
    };
    struct Plain
    {
        // The first pair holds the last input and output of the first filter for each channel, the
        // second pair those of the low shelf. The de-emphasis rule has one filter and uses only
        // the first pair.
        float x1[2] {}, y1[2] {}, lx1[2] {}, ly1[2] {};
    };
    for (const bool loudness : { true, false })
    {
        SCOPED_TRACE (loudness ? "loudness" : "de-emphasis");
        std::unique_ptr<AudioEffectX> together, apart;
        if (loudness)
        {
            auto a = std::make_unique<CNQFXLoudnessVst> (nullptr), b = std::make_unique<CNQFXLoudnessVst> (nullptr);
            vendorSetValue (*a, 0, 100.0f);
            vendorSetValue (*b, 0, 100.0f);
            together = std::move (a);
            apart = std::move (b);
        }
        else
        {
            together = std::make_unique<CNQFXShelvingHighEqDeEmphasisVst> (nullptr);
            apart = std::make_unique<CNQFXShelvingHighEqDeEmphasisVst> (nullptr);
        }
        // Declared outside the block loop because the memories must run on across block borders,
        // as they do in the units.
        Plain plain;
        std::vector<float> a0 (block), a1 (block), ao0 (block), ao1 (block), b0 (block), b1 (block), bo0 (block);
        for (int n = 0; n < blocks; ++n)
        {
            // The inputs are written anew for each block, since the last one left flushed samples
            // in them and put the second output over b0.
            for (int i = 0; i < block; ++i)
            {
                a0[i] = b0[i] = source (0, n * block + i);
                a1[i] = b1[i] = source (1, n * block + i);
            }
            float* ain[] = { a0.data(), a1.data() };
            float* aout[] = { ao0.data(), ao1.data() };
            together->processReplacing (ain, aout, block);
            // The second output over the first input: the channels must run one after the other.
            float* bin[] = { b0.data(), b1.data() };
            float* bout[] = { bo0.data(), b0.data() };
            apart->processReplacing (bin, bout, block);

            for (int i = 0; i < block; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    // The input is computed again rather than read back, because b0 now holds
                    // output. The flush changes this variable in place, so the last check can
                    // compare it with what the unit left in the caller's buffer.
                    float in = source (c, n * block + i);
                    float want;
                    if (loudness)
                    {
                        const auto& s = static_cast<CNQFXLoudnessVst&> (*together).getState();
                        const float x = flushInputSample (in) * s.inputGain;
                        // The order is input gain, high shelf, low shelf. Each output goes through
                        // antiDenormal before it is remembered, and the low shelf's input memory
                        // is the high shelf's finished output.
                        const float yh = antiDenormal (s.highShelf.b0 * x + s.highShelf.b1 * plain.x1[c] + s.highShelf.a1 * plain.y1[c]);
                        plain.x1[c] = x;
                        plain.y1[c] = yh;
                        want = antiDenormal (s.lowShelf.b0 * yh + s.lowShelf.b1 * plain.lx1[c] + s.lowShelf.a1 * plain.ly1[c]);
                        plain.lx1[c] = yh;
                        plain.ly1[c] = want;
                    }
                    else
                    {
                        const auto& k = static_cast<CNQFXShelvingHighEqDeEmphasisVst&> (*together).getState().coefficients;
                        const float x = flushInputSample (in);
                        want = clampUnit (antiDenormal (k.b0 * x + k.b1 * plain.x1[c] + k.a1 * plain.y1[c]));
                        plain.x1[c] = x;
                        // The clamped value is what feeds back, not the raw sum, so a sample that
                        // hit the limit also shapes the ones after it.
                        plain.y1[c] = want;
                    }
                    const float gotTogether = c == 0 ? ao0[i] : ao1[i];
                    const float gotApart = c == 0 ? bo0[i] : b0[i];
                    // Comparing bit patterns is stricter than comparing floats: it tells 0.0 from
                    // -0.0 and allows no rounding difference between the paths.
                    ASSERT_EQ (std::bit_cast<uint32_t> (gotTogether), std::bit_cast<uint32_t> (want)) << "block " << n << " frame " << i << " channel " << c;
                    ASSERT_EQ (std::bit_cast<uint32_t> (gotApart), std::bit_cast<uint32_t> (want)) << "block " << n << " frame " << i << " channel " << c;
                    // The flush reaches the caller's buffer.
                    ASSERT_EQ (std::bit_cast<uint32_t> (c == 0 ? a0[i] : a1[i]), std::bit_cast<uint32_t> (in));
                }
        }
    }
}

// What the one-knob units answer about themselves: names, the knob's record (the HPF up to its
// default only, the others up to the tap flag), empty texts past the knob, and the unit version.
TEST (OneParameterUnits, AnswerTheirNamesAndTheirKnobsRecord)
{
    struct Case
    {
        std::unique_ptr<AudioEffectX> unit;
        const char* name;
        const char* knob;
        const char* unit_;
        float min, max, defaultValue;
        // Tells whether the unit answers the tap flag query with a byte, or leaves the caller's
        // byte as it was.
        bool answersFlags;
    };
    std::vector<Case> cases;
    cases.push_back ({ std::make_unique<CNQFXHpfVst> (nullptr), "HPF", "HPF Fc", "Hz", 1.0f, 2000.0f, 1.0f, false });
    cases.push_back ({ std::make_unique<CNQFXNoiseReductionVst> (nullptr), "NOISE REDUCTION",
                       CNQFXNoiseReductionVst::kParameters[0].name, CNQFXNoiseReductionVst::kParameters[0].unit,
                       CNQFXNoiseReductionVst::kParameters[0].min, CNQFXNoiseReductionVst::kParameters[0].max,
                       CNQFXNoiseReductionVst::kParameters[0].defaultValue, true });
    cases.push_back ({ std::make_unique<CNQFXProgramLevelVst> (nullptr), "PROGRAM LEVEL", "PROGRAM LEVEL", "", 0.0f, 200.0f,
                       50.0f, true });
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& unit = *c.unit;
        char text[80];
        unit.getEffectName (text);
        EXPECT_STREQ (text, c.name);
        unit.getProductString (text);
        EXPECT_STREQ (text, c.name);
        unit.getParameterName (0, text);
        EXPECT_STREQ (text, c.knob);
        unit.getParameterLabel (0, text);
        EXPECT_STREQ (text, c.unit_);
        for (int past : { 1, 7 })
        {
            unit.getParameterName (past, text);
            EXPECT_STREQ (text, "");
            unit.getParameterLabel (past, text);
            EXPECT_STREQ (text, "");
        }
        EXPECT_EQ (unit.getVendorVersion(), CNQFXVst::kUnitVersion);
        // The caller's marker goes in as the output value and comes back if the unit writes
        // nothing. That is how a missing record is told from a real answer, so the marker must
        // differ from every expected value.
        auto field = [&unit] (int index, int which, float untouched)
        {
            float out = untouched;
            unit.vendorSpecific (kSelectorParameterInfo, index, &out, static_cast<float> (which));
            return out;
        };
        EXPECT_EQ (field (0, kFieldMin, -99.0f), c.min);
        EXPECT_EQ (field (0, kFieldMax, -99.0f), c.max);
        EXPECT_EQ (field (0, kFieldDefault, -99.0f), c.defaultValue);
        EXPECT_EQ (field (1, kFieldMax, -99.0f), -99.0f) << "no record past the knob";
        // The flag is written as a single byte, not a float. 0 means the unit answered that the
        // knob is no tap target, while 0xEE left in place means it gave no answer.
        unsigned char flag = 0xEE;
        unit.vendorSpecific (kSelectorParameterInfo, 0, &flag, static_cast<float> (kFieldTapTarget));
        EXPECT_EQ (flag, c.answersFlags ? 0 : 0xEE);
    }
}

// Selector 9 on a unit without defaults of its own changes nothing it plays: its filter memories
// carry on as in a twin that never got the call.
TEST (UnitsWithoutDefaultsOfTheirOwn, LoadingDefaultsKeepsTheirFilterMemories)
{
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<AudioEffectX>()>>> units = {
        {"high-pass", [] { return std::make_unique<CNQFXHpfVst> (nullptr); }},
        {"de-emphasis", [] { return std::make_unique<CNQFXShelvingHighEqDeEmphasisVst> (nullptr); }},
        {"loudness", [] { return std::make_unique<CNQFXLoudnessVst> (nullptr); }},
    };
    for (const auto& [name, make] : units)
    {
        SCOPED_TRACE (name);
        auto plain = make(), called = make();
        const int channels = plain->getAeffect()->numInputs;
        // Each unit has its own runner, so the outputs of one are still intact when they are
        // compared with those of the other.
        BlockRunner a (channels, plain->getAeffect()->numOutputs, 256), b (channels, plain->getAeffect()->numOutputs, 256);
        auto signal = [] (int channel, long n) { return 0.4f + 0.3f * std::sin (0.05f * static_cast<float> (n + channel)); };
        long differing = 0;
        for (long at = 0; at < 256 * 40; at += 256)
        {
            // The call comes halfway, after 5120 frames. The input never falls below about 0.1, so
            // the filters hold something by then and clearing them would show in the next block.
            if (at == 256 * 20)
                called->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, -1.0f);
            const auto& x = a.run (*plain, signal, at);
            const auto& y = b.run (*called, signal, at);
            for (std::size_t c = 0; c < x.size(); ++c)
                for (std::size_t i = 0; i < x[c].size(); ++i)
                    differing += std::bit_cast<std::uint32_t> (x[c][i]) != std::bit_cast<std::uint32_t> (y[c][i]);
        }
        EXPECT_EQ (differing, 0);
    }
}

TEST (DspBlock, TheOriginalsAllocationHelperHandsOutAReadyBlock)
{
    // The caller owns the block and must give it back through freeAligned, the counterpart of the
    // aligned allocation. Both tables are expected to be filled in already, before any unit writes
    // to its storage.
    DspBlock* block = allocateDspBlock();
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block) % 16, 0u);
    EXPECT_EQ (std::memcmp (&block->constants, &dspConstantsTable(), sizeof (DspConstants)), 0);
    EXPECT_EQ (std::memcmp (&block->shared, &dspSharedStateTemplate(), sizeof (DspSharedState)), 0);
    // The whole of the original's size is there to write.
    std::memset (block->unitStorage(), 0x5A, 4194844 - 16 - 8 - sizeof (DspBlock));
    freeAligned (block);
}
