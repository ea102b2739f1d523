/*
 * Checks the plug-in base through a small probe unit that overrides its virtual operations and
 * records what arrives. The tests call the base's public functions or send selectors through
 * vendorSpecific, then read the probe's members to see what was passed on. The last test needs its
 * order of calls: a new sample rate reaches the hook at once, but the smoothing coefficient
 * follows after loadDefaults has reset the DSP block.
 */
#include "effects/framework/CNQFXVst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// A minimal unit that records which of the base's operations the selectors reach.
class ProbeUnit : public CNQFXVst
{
public:
    // A field number is the position of the member in this record, counted from 0: 2 is "Hz", 5
    // the minimum 1.0 and 10 the last flag.
    static constexpr ParameterRecord kRecord { kParameterFrequencyHz, "HPF Fc", "Hz", 2000, 1.0f, 1.0f, 2000.0f, 1.0f, 1, 0, 1 };

    explicit ProbeUnit() : CNQFXVst (nullptr) { createUnitDspBlock<float>(); }
    void processVariantImpl (float**, float**, VstInt32) noexcept override {}
    void processBlock (float**, float**, VstInt32) noexcept override {}
    void setValue (VstInt32 index, float value) noexcept override { lastSet = value; }
    void getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept override
    {
        answerParameterInfo (&kRecord, 1, index, field, out, kFieldTapTarget);
    }
    void setAuxPair (VstInt32 a, VstInt32 b) noexcept override
    {
        pairA = a;
        pairB = b;
    }
    void loadDefaults() noexcept override
    {
        resetDspBlock();
        setDefaultsLoaded (true);
    }
    void sampleRateChanged (float rate) noexcept override { seenRate = rate; }
    float smoothing() const { return dspBlock->smoothingCoefficient(); }

    float lastSet = 0.0f;
    VstInt32 pairA = -1, pairB = -1;
    float seenRate = 0.0f;
};
} // namespace

TEST (CNQFXVst, ConstructionDefaultsAndNames)
{
    ProbeUnit unit;
    char text[64];
    unit.getProgramName (text);
    EXPECT_STREQ (text, "Default");
    EXPECT_TRUE (unit.getVendorString (text));
    EXPECT_STREQ (text, "ALDOR");
    EXPECT_EQ (unit.getVendorVersion(), 0);
    EXPECT_FALSE (unit.isDefaultsLoaded());
    EXPECT_NE (unit.getAeffect()->flags & effFlagsCanReplacing, 0);
    EXPECT_EQ (unit.getAeffect()->numParams, 40);

    char longName[] = "A program name much longer than twenty-four bytes";
    unit.setProgramName (longName);
    unit.getProgramName (text);
    // The name is cut to 24 bytes including the terminator, which leaves 23 characters.
    EXPECT_EQ (std::strlen (text), 23u);

    unit.setBlockSize (256);
    EXPECT_EQ (unit.getBlockSize(), 1024);
}

TEST (CNQFXVst, SelectorsReachTheirOperations)
{
    ProbeUnit unit;
    float value = 80.0f;
    EXPECT_EQ (unit.vendorSpecific (kSelectorSetValue, 0, &value, -1.0f), 0);
    EXPECT_EQ (unit.lastSet, 80.0f);

    float min = 0.0f;
    unit.vendorSpecific (kSelectorParameterInfo, 0, &min, 5.0f);
    EXPECT_EQ (min, 1.0f);
    // The field number travels in the float argument and is truncated, so 2.9 asks for field 2.
    // The storage behind the pointer must suit the field: a float, text or a single byte.
    char unitText[8] = {};
    unit.vendorSpecific (kSelectorParameterInfo, 0, unitText, 2.9f);
    EXPECT_STREQ (unitText, "Hz");
    std::uint8_t flag = 7;
    unit.vendorSpecific (kSelectorParameterInfo, 0, &flag, 10.0f);
    EXPECT_EQ (flag, 1);
    float untouched = 42.0f;
    unit.vendorSpecific (kSelectorParameterInfo, 0, &untouched, 11.0f);
    EXPECT_EQ (untouched, 42.0f);

    unit.vendorSpecific (kSelectorAuxPair, 3, nullptr, -1.0f);
    // The caller passes just the 3; the 8 is supplied on the way to setAuxPair.
    EXPECT_EQ (unit.pairA, 8);
    EXPECT_EQ (unit.pairB, 3);

    unit.vendorSpecific (kSelectorLoadDefaults, 0, nullptr, -1.0f);
    EXPECT_TRUE (unit.isDefaultsLoaded());
    unit.vendorSpecific (kSelectorClearDefaultsLoaded, 0, nullptr, -1.0f);
    EXPECT_FALSE (unit.isDefaultsLoaded());

    for (VstInt32 selector : { 13, -1, 1000 })
    {
        float probe = 5.0f;
        // An unknown selector returns 0 like a handled one, so the result cannot tell them apart.
        EXPECT_EQ (unit.vendorSpecific (selector, 0, &probe, 1.0f), 0);
        EXPECT_EQ (probe, 5.0f);
    }
}

TEST (CNQFXVst, SampleRateReachesHookButSmoothingWaitsForReset)
{
    ProbeUnit unit;
    EXPECT_FLOAT_EQ (unit.smoothing(), 0.9960917f);
    unit.setSampleRate (48000.0f);
    EXPECT_EQ (unit.seenRate, 48000.0f);
    EXPECT_EQ (unit.getSampleRateValue(), 48000.0f);
    EXPECT_FLOAT_EQ (unit.smoothing(), 0.9960917f);
    unit.loadDefaults();
    EXPECT_NEAR (unit.smoothing(), 0.9964087f, 1e-7f);
    FilterCoefficients c;
    unit.designOnePoleLowPass (1000.0f, c);
    EXPECT_NEAR (c.a1, std::exp (-2.0 * M_PI * 1000.0 / 48000.0), 1e-6);
}
