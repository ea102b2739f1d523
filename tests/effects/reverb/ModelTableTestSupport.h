#pragma once

// Checks shared by the modulation, delay and reverb model tests: identity, the parameter table as
// the engine reads it, conversions, that silence stays silent, and the tap-tempo selectors.

#include "effects/framework/CNQFXVst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace modeltest
{
// One model as the tables give it. params: "NAME=default=text of the default|..." where the text is
// what the value-text call answers (unit included where the model appends it).
struct ExpectedModel
{
    int type;
    const char* uniqueId;
    const char* displayName;
    int programCount;
    const char* params;
};

struct ExpectedParameter
{
    std::string name;
    float defaultValue;
    std::string text;
};

inline std::vector<ExpectedParameter> parseParameters (const std::string& s)
{
    std::vector<ExpectedParameter> result;
    std::stringstream all (s);
    std::string item;
    while (std::getline (all, item, '|'))
    {
        const auto a = item.find ('=');
        const auto b = item.find ('=', a + 1);
        result.push_back ({item.substr (0, a), std::stof (item.substr (a + 1, b - a - 1)), item.substr (b + 1)});
    }
    return result;
}

inline VstInt32 fourCC (const char* s)
{
    return makeFourCC (s[0], s[1], s[2], s[3]);
}

inline std::string valueText (CNQFXVst& unit, int index)
{
    char text[64];
    std::memset (text, 'x', sizeof (text));
    text[63] = 0;
    text[0] = 0;
    unit.vendorSpecific (kSelectorValueText, index, text, 0.0f);
    return text;
}

inline std::string valueTextFor (CNQFXVst& unit, int index, float value)
{
    char text[64] = {};
    unit.vendorSpecific (kSelectorValueTextFor, index, text, value);
    return text;
}

inline float value (CNQFXVst& unit, int index)
{
    float v = -12345.0f;
    unit.vendorSpecific (kSelectorGetValue, index, &v, 0.0f);
    return v;
}

inline void setValue (CNQFXVst& unit, int index, float v)
{
    unit.vendorSpecific (kSelectorSetValue, index, &v, 0.0f);
}

inline VstInt32 count (CNQFXVst& unit, int which)
{
    VstInt32 n = -1;
    unit.vendorSpecific (kSelectorCount, which, &n, 0.0f);
    return n;
}

inline ParameterRecord record (CNQFXVst& unit, int index)
{
    ParameterRecord r {};
    unit.vendorSpecific (kSelectorParameterInfo, index, &r.kind, 0.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, r.name, 1.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, r.unit, 2.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, &r.steps, 3.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, &r.resolution, 4.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, &r.min, 5.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, &r.max, 6.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, &r.defaultValue, 7.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, &r.expressionTarget, 8.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, &r.switchTarget, 9.0f);
    unit.vendorSpecific (kSelectorParameterInfo, index, &r.tapTarget, 10.0f);
    return r;
}

// Runs `blocks` blocks of `frames` through the unit with the given input generator; returns false
// when an output is not finite, and reports the largest output magnitude.
template <typename Fn>
bool runBlocks (CNQFXVst& unit, int inputs, int blocks, int frames, Fn input, float& peak)
{
    std::vector<std::vector<float>> in (static_cast<size_t> (inputs), std::vector<float> (static_cast<size_t> (frames)));
    std::vector<std::vector<float>> out (2, std::vector<float> (static_cast<size_t> (frames), 99.0f));
    std::vector<float*> inPtr, outPtr;
    for (auto& c : in)
        inPtr.push_back (c.data());
    for (auto& c : out)
        outPtr.push_back (c.data());
    peak = 0.0f;
    long n = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < frames; ++i, ++n)
            for (int c = 0; c < inputs; ++c)
                in[static_cast<size_t> (c)][static_cast<size_t> (i)] = input (c, n);
        unit.processReplacing (inPtr.data(), outPtr.data(), frames);
        for (auto& c : out)
            for (float v : c)
            {
                if (!std::isfinite (v))
                    return false;
                peak = std::fmax (peak, std::fabs (v));
            }
    }
    return true;
}

// The answer of a tap-tempo aux selector (0 start, 1 end, 2 cancel); 12345 when it gave none.
inline VstInt32 aux (CNQFXVst& unit, int index)
{
    VstInt32 answer = 12345;
    unit.vendorSpecific (kSelectorAuxValue, index, &answer, 0.0f);
    return answer;
}

// A meter value (0 tap counting, 1 tempo light); -1 when the unit left it alone.
inline float meter (CNQFXVst& unit, int index)
{
    float v = -1.0f;
    unit.vendorSpecific (kSelectorMeterValue, index, &v, 0.0f);
    return v;
}

// Lets `frames` of silence pass in blocks of 441, so the tap counter and tempo light advance.
inline void runSilence (CNQFXVst& unit, long frames)
{
    float peak = 0.0f;
    const int block = 441;
    ASSERT_EQ (frames % block, 0);
    ASSERT_TRUE (runBlocks (unit, unit.getAeffect()->numInputs, static_cast<int> (frames / block), block,
                            [] (int, long) { return 0.0f; }, peak));
}

// Every check that needs only the table, for one model made by the factory.
inline void checkModel (CNQFXVst& unit, const ExpectedModel& m)
{
    SCOPED_TRACE (m.displayName);
    const auto params = parseParameters (m.params);
    EXPECT_EQ (unit.getAeffect()->uniqueID, fourCC (m.uniqueId));
    char name[64] = {};
    EXPECT_TRUE (unit.getEffectName (name));
    EXPECT_STREQ (name, m.displayName);
    char product[64] = {};
    EXPECT_TRUE (unit.getProductString (product));
    EXPECT_STREQ (product, m.displayName);
    EXPECT_EQ (unit.getVendorVersion(), 0x1000000);
    EXPECT_EQ (count (unit, kCountProgramParameters), m.programCount);
    EXPECT_EQ (count (unit, kCountAllParameters), static_cast<VstInt32> (params.size()));
    EXPECT_EQ (count (unit, 7), -1) << "an unknown count selector leaves the answer alone";

    for (size_t i = 0; i < params.size(); ++i)
    {
        const int index = static_cast<int> (i);
        SCOPED_TRACE (params[i].name);
        const ParameterRecord r = record (unit, index);
        EXPECT_STREQ (r.name, params[i].name.c_str());
        char hostName[64] = {};
        unit.getParameterName (index, hostName);
        EXPECT_STREQ (hostName, params[i].name.c_str());
        char label[64] = {};
        unit.getParameterLabel (index, label);
        EXPECT_STREQ (label, r.unit);
        EXPECT_EQ (r.defaultValue, params[i].defaultValue);
        EXPECT_EQ (value (unit, index), params[i].defaultValue) << "constructed at its default";
        EXPECT_EQ (valueText (unit, index), params[i].text);
        EXPECT_EQ (valueTextFor (unit, index, params[i].defaultValue), params[i].text);
        EXPECT_EQ (r.resolution, 1.0f);
        EXPECT_EQ (r.steps, static_cast<int> (r.max - r.min) + 1) << "steps cover min..max";
        EXPECT_GE (r.defaultValue, r.min);
        EXPECT_LE (r.defaultValue, r.max);
        char display[64] = {};
        unit.getParameterDisplay (index, display);
        if (!params[i].text.empty())
        {
            EXPECT_EQ (params[i].text.rfind (display, 0), 0u) << "the display text is the value text without its unit";
        }
    }
    const int beyond = static_cast<int> (params.size());
    EXPECT_EQ (valueText (unit, beyond), "");
    char empty[64] = "junk";
    unit.getParameterName (beyond, empty);
    EXPECT_STREQ (empty, "");
    float untouched = 7.0f;
    unit.vendorSpecific (kSelectorGetValue, beyond, &untouched, 0.0f);
    EXPECT_EQ (untouched, 7.0f);
}

// setParameter at both ends and beyond them gives the record's max and min; every step survives the
// trip through the normalised form. Leaves the parameters at their defaults.
inline void checkConversions (CNQFXVst& unit, int numParameters, const std::vector<int>& skip = {})
{
    for (int index = 0; index < numParameters; ++index)
    {
        bool skipped = false;
        for (int s : skip)
            skipped = skipped || s == index;
        if (skipped)
            continue;
        const ParameterRecord r = record (unit, index);
        SCOPED_TRACE (r.name);
        unit.setParameter (index, 1.0f);
        EXPECT_EQ (value (unit, index), r.max);
        unit.setParameter (index, 0.0f);
        EXPECT_EQ (value (unit, index), r.min);
        unit.setParameter (index, 3.0f);
        EXPECT_EQ (value (unit, index), r.max);
        unit.setParameter (index, -2.0f);
        EXPECT_EQ (value (unit, index), r.min);
        const int stride = r.steps > 200 ? r.steps / 97 : 1;
        for (int step = 0; step < r.steps; step += stride)
        {
            setValue (unit, index, r.min + static_cast<float> (step));
            const float t = unit.getParameter (index);
            unit.setParameter (index, t);
            ASSERT_EQ (value (unit, index), r.min + static_cast<float> (step)) << "step " << step;
        }
        setValue (unit, index, r.defaultValue);
    }
}
} // namespace modeltest
