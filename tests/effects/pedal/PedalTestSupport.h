#pragma once

#include "effects/framework/CNQFXVst.h"
#include "effects/pedal/PedalModelFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pedaltest
{
struct ParamExpectation
{
    const char* name;
    const char* unit;
    int kind;
    int steps;
    float min, max, defaultValue;
    int pedalAssignable;
    const char* defaultText; // value text (with unit) of the default
};

struct PedalExpectation
{
    const char* className;
    const char* uniqueId;
    const char* effectName;
    const char* productString;
    int inputs;
    int programParams;
    std::vector<ParamExpectation> params;
};

const std::vector<PedalExpectation>& pedalExpectations();

inline std::unique_ptr<CNQFXVst> make (int type)
{
    auto unit = createPedalModel (type, nullptr);
    EXPECT_NE (unit, nullptr) << "type " << type;
    return unit;
}

inline float getValue (CNQFXVst& unit, int index)
{
    float v = 0.0f;
    unit.vendorSpecific (kSelectorGetValue, index, &v, -1.0f);
    return v;
}

inline void setValue (CNQFXVst& unit, int index, float value)
{
    unit.vendorSpecific (kSelectorSetValue, index, &value, -1.0f);
}

inline std::string valueText (CNQFXVst& unit, int index)
{
    char text[64] = "untouched";
    unit.vendorSpecific (kSelectorValueText, index, text, -1.0f);
    return text;
}

inline std::string valueTextFor (CNQFXVst& unit, int index, float value)
{
    char text[64] = "untouched";
    unit.vendorSpecific (kSelectorValueTextFor, index, text, value);
    return text;
}

inline std::string displayText (CNQFXVst& unit, int index)
{
    char text[64] = "untouched";
    unit.getParameterDisplay (index, text);
    return text;
}

inline std::string fourCC (int id)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char> ((static_cast<unsigned> (id) >> shift) & 0xFF);
    return s;
}

// Runs `frames` samples of fn(n) through input 0 (and the detector input), in place, in blocks.
inline std::vector<float> runInPlace (CNQFXVst& unit, long frames, int blockSize, float (*fn) (long),
                                      float detectorScale = 1.0f)
{
    std::vector<float> result;
    std::vector<float> ch0 (static_cast<std::size_t> (blockSize)), ch1 (static_cast<std::size_t> (blockSize));
    float* channels[2] = {ch0.data(), ch1.data()};
    for (long start = 0; start < frames; start += blockSize)
    {
        const int n = static_cast<int> (std::min<long> (blockSize, frames - start));
        for (int i = 0; i < n; ++i)
        {
            ch0[static_cast<std::size_t> (i)] = fn (start + i);
            ch1[static_cast<std::size_t> (i)] = detectorScale * fn (start + i);
        }
        unit.processReplacing (channels, channels, n);
        result.insert (result.end(), ch0.begin(), ch0.begin() + n);
    }
    return result;
}
} // namespace pedaltest
