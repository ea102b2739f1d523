/*
 * Checks the parameter side of the unit: its identity, default values and texts, clamping, the
 * automatic choice of version and the handling of unknown indexes. Values travel through the
 * vendorSpecific selectors, which write into memory supplied by the caller, and some are checked
 * again through the standard parameter calls. The last test processes audio to show that resume
 * empties the buffers.
 */
#include "DizezuZovevavo/src/CDizezuZovevavo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
std::string text (CDizezuZovevavo& unit, int index)
{
    // The initial text, like the -99 in the next helper, remains when the unit writes nothing, so
    // a refused index can be told from a real answer.
    char t[64] = "untouched";
    unit.vendorSpecific (kSelectorValueText, index, t, 0.0f);
    return t;
}

float value (CDizezuZovevavo& unit, int index)
{
    float v = -99.0f;
    unit.vendorSpecific (kSelectorGetValue, index, &v, 0.0f);
    return v;
}

void storeValue (CDizezuZovevavo& unit, int index, float v)
{
    unit.vendorSpecific (kSelectorSetValue, index, &v, 0.0f);
}
} // namespace

TEST (SieveUnit, IdentityAndTextsAfterConstruction)
{
    CDizezuZovevavo unit (nullptr);
    EXPECT_EQ (unit.getAeffect()->uniqueID, makeFourCC ('Q', 'T', 'G', 'C'));
    EXPECT_EQ (unit.getAeffect()->initialDelay, 8192);
    EXPECT_EQ (unit.getAeffect()->numInputs, 2);
    EXPECT_EQ (unit.getAeffect()->numOutputs, 2);
    EXPECT_EQ (unit.getVendorVersion(), 459009);
    // The band limits are stored as bins and shown in hertz: 80 * 44100 / 8192 = 430.66 and 1600 *
    // 44100 / 8192 = 8613.28.
    const char* expected[] = {"Reduction", "On", "Beam", "40%", "C000", "100%", "430.66 Hz", "8613.28 Hz", "Smooth", "v2.0.0"};
    const char* names[] = {"Reduction/Extraction", "On/Off", "Beam Type", "Beam Width", "Beam Direction",
                           "Beam Gain", "Band Min", "Band Max", "Algorithm", "Sieve Version"};
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (text (unit, i), expected[i]);
        char display[64] = {};
        unit.getParameterDisplay (i, display);
        EXPECT_STREQ (display, expected[i]);
        char name[64] = {};
        unit.getParameterName (i, name);
        EXPECT_STREQ (name, names[i]);
        float def = 0.0f;
        // The last argument picks the field of the parameter record: 7 is the default value, and
        // further down 2 is the unit and 8 is a field that is not answered.
        unit.vendorSpecific (kSelectorParameterInfo, i, &def, 7.0f);
        EXPECT_EQ (value (unit, i), def);
    }
    VstInt32 n = -1;
    // The answer does not depend on the index passed, and it is 9, the highest index, although ten
    // parameters are read above.
    for (int which : {0, 1, 5})
    {
        unit.vendorSpecific (kSelectorCount, which, &n, 0.0f);
        EXPECT_EQ (n, 9);
    }
    char unitText[16] = {};
    unit.vendorSpecific (kSelectorParameterInfo, 6, unitText, 2.0f);
    EXPECT_STREQ (unitText, "Hz");
    unsigned char flag = 0x5A;
    unit.vendorSpecific (kSelectorParameterInfo, 0, &flag, 8.0f);
    EXPECT_EQ (flag, 0x5A) << "the records have no flag fields";
}

TEST (SieveUnit, EveryStoreSelectsVersionTwoUnlessItIsTheVersion)
{
    CDizezuZovevavo unit (nullptr);
    storeValue (unit, 9, 1.0f);
    EXPECT_EQ (text (unit, 9), "v1.0.0");
    storeValue (unit, 3, 0.5f);
    EXPECT_EQ (text (unit, 9), "v2.0.0");
    storeValue (unit, 9, 1.0f);
    // An unknown index must be dropped before the switch to version 2, or this store would undo
    // the previous one.
    storeValue (unit, 42, 1.0f);
    EXPECT_EQ (text (unit, 9), "v1.0.0") << "an index outside 0..9 changes nothing";
}

TEST (SieveUnit, StoresAreClampedAndTheBandStaysOrdered)
{
    CDizezuZovevavo unit (nullptr);
    // Band Min is limited to 200, and Band Max may never fall below it.
    storeValue (unit, 6, 250.0f);
    EXPECT_EQ (value (unit, 6), 200.0f);
    EXPECT_GE (value (unit, 7), 200.0f);
    storeValue (unit, 7, 10.0f);
    EXPECT_EQ (value (unit, 7), 200.0f) << "max (30, Band Min)";
    // The fraction is cut off, not rounded: 4.9 becomes type 4.
    storeValue (unit, 2, 4.9f);
    EXPECT_EQ (text (unit, 2), "Beam 2");
    // The standard call spreads 0..1 over types 0 to 5: 0.5 * 5 = 2.5 is cut to 2, which reads
    // back as 2 / 5 = 0.4.
    unit.setParameter (2, 0.5f);
    EXPECT_EQ (text (unit, 2), "Left Shelf");
    EXPECT_FLOAT_EQ (unit.getParameter (2), 0.4f);
    // The text shows hundredths with a side letter, and the range ends at 2 on the right, so 7
    // becomes R200.
    storeValue (unit, 4, -0.35f);
    EXPECT_EQ (text (unit, 4), "L035");
    storeValue (unit, 4, 7.0f);
    EXPECT_EQ (text (unit, 4), "R200");
    storeValue (unit, 0, 0.49f);
    EXPECT_EQ (text (unit, 0), "Reduction");
    storeValue (unit, 0, 0.5f);
    EXPECT_EQ (text (unit, 0), "Extraction");
    // Not a number fails every ordinary comparison, so it needs a defined result of its own when
    // clamping.
    storeValue (unit, 5, std::nanf (""));
    EXPECT_EQ (value (unit, 5), 0.0f) << "not a number becomes the minimum";
    storeValue (unit, 7, 1600.0f);
    storeValue (unit, 6, 80.0f);
    // Band Max runs from 30 to 3000, hence (1600 - 30) / (3000 - 30).
    EXPECT_NEAR (unit.getParameter (7), 1570.0f / 2970.0f, 1e-6f);
}

TEST (SieveUnit, OutOfRangeIndexesAnswerNothing)
{
    CDizezuZovevavo unit (nullptr);
    EXPECT_EQ (value (unit, 12), -99.0f);
    EXPECT_EQ (text (unit, 12), "untouched");
    EXPECT_EQ (unit.getParameter (12), 0.0f);
    float meter = 3.5f;
    unit.vendorSpecific (kSelectorMeterValue, 0, &meter, 0.0f);
    EXPECT_EQ (meter, 3.5f);
    // If -1 were taken as index 0, this store would select Extraction.
    storeValue (unit, -1, 1.0f);
    EXPECT_EQ (text (unit, 0), "Reduction");
}

TEST (SieveUnit, ResumeDiscardsWhatWasBuffered)
{
    CDizezuZovevavo unit (nullptr);
    // 1024 samples more than the latency, so real signal has reached the output by sample 8692.
    const int frames = 9216;
    std::vector<float> l (frames), r (frames), ol (frames), orr (frames);
    for (int i = 0; i < frames; ++i)
    {
        l[static_cast<size_t> (i)] = std::sin (0.01f * i);
        r[static_cast<size_t> (i)] = std::cos (0.02f * i);
    }
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    unit.processReplacing (in, out, frames);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (ol[static_cast<size_t> (i)], 0.0f);
    EXPECT_NE (ol[static_cast<size_t> (8192 + 500)], 0.0f);
    unit.resume();
    // The first run ended 1024 samples into a hop and resume keeps that position, so no new frame
    // falls due in this call. Anything other than zero would be left over from before the resume.
    unit.processReplacing (in, out, 1024);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (ol[static_cast<size_t> (i)], 0.0f) << "resume discards what was buffered";
}
