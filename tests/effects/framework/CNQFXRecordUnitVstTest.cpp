/*
 * Checks how a unit built on a table of parameter records answers queries for names, labels, value
 * texts, counts and single fields. RecordProbe supplies the table and a recognisable display text,
 * and the tests query it directly or through small selector helpers. Text buffers start out
 * holding a marker, so an answer left unwritten can be told from an empty one.
 */
#include "effects/framework/CNQFXRecordUnitVst.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
// The fourth value is the step count and follows from range and step: for Gain, (18 - -18) / 0.1 +
// 1 = 361.
const ParameterRecord kRecords[3] = {
    {kParameterFrequencyHz, "Corner", "Hz", 2000, 1.0f, 1.0f, 2000.0f, 500.0f, 1, 0, 1},
    {kParameterLevelDb, "Gain", "dB", 361, 0.1f, -18.0f, 18.0f, 0.0f, 0, 0, 0},
    {kParameterPlain, "Mode", "", 3, 1.0f, 0.0f, 2.0f, 1.0f, 0, 1, 0},
};

// A unit that only says what its display texts are; everything else comes from its records.
class RecordProbe : public CNQFXRecordUnitVst
{
public:
    RecordProbe (VstInt32 programParameters, const char* name, VstInt32 lastField)
        : CNQFXRecordUnitVst (nullptr, kRecords, 3, programParameters, name, lastField)
    {
        createUnitDspBlock<float>();
    }
    void processBlock (float**, float**, VstInt32) noexcept override {}
    // Prints the index without a range check, so a test sees which index arrived and what is
    // appended to it: index 1 gives "<1>" here and "<1>dB" as value text.
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override
    {
        if (text != nullptr)
            std::snprintf (text, kValueTextBytes, "<%d>", static_cast<int> (index));
    }
};

std::string select (CNQFXVst& unit, VstInt32 selector, VstInt32 index, float field = -1.0f)
{
    char text[64] = "untouched";
    unit.vendorSpecific (selector, index, text, field);
    return text;
}

// 0 asks for the program parameters, 1 for all records; -1 remains if nothing is written.
VstInt32 count (CNQFXVst& unit, VstInt32 which)
{
    VstInt32 n = -1;
    unit.vendorSpecific (kSelectorCount, which, &n, -1.0f);
    return n;
}
} // namespace

// Names, units and value texts come from the record at a table index and are empty outside it.
TEST (CNQFXRecordUnitVst, AnswersEachIndexFromItsRecord)
{
    RecordProbe unit (2, "PROBE", kFieldDefault);
    struct Case
    {
        VstInt32 index;
        const char* name;
        const char* label;
        const char* valueText;
    };
    // Indices -1 and 3 lie just outside the three records: name and label must be cleared, while
    // the value text still carries the display text, without a unit.
    const Case cases[] = {
        {0, "Corner", "Hz", "<0>Hz"}, {1, "Gain", "dB", "<1>dB"}, {2, "Mode", "", "<2>"},
        {-1, "", "", "<-1>"},         {3, "", "", "<3>"},
    };
    for (const auto& c : cases)
    {
        char text[64] = "untouched";
        unit.getParameterName (c.index, text);
        EXPECT_STREQ (text, c.name) << c.index;
        unit.getParameterLabel (c.index, text);
        EXPECT_STREQ (text, c.label) << c.index;
        EXPECT_EQ (select (unit, kSelectorValueText, c.index), c.valueText) << c.index;
    }
    EXPECT_EQ (count (unit, 0), 2);
    EXPECT_EQ (count (unit, 1), 3);

    std::int32_t steps = 0;
    unit.vendorSpecific (kSelectorParameterInfo, 1, &steps, static_cast<float> (kFieldSteps));
    EXPECT_EQ (steps, 361);
}

// The unit's name answers both name calls; a unit without one leaves the caller's text alone, and
// fields past the unit's last one are not answered.
TEST (CNQFXRecordUnitVst, NamesAndLastFieldFollowTheUnit)
{
    RecordProbe named (0, "PROBE", kFieldDefault);
    RecordProbe nameless (1, nullptr, kFieldTapTarget);
    char text[64] = "untouched";
    EXPECT_TRUE (named.getEffectName (text));
    EXPECT_STREQ (text, "PROBE");
    std::snprintf (text, sizeof text, "untouched");
    EXPECT_TRUE (named.getProductString (text));
    EXPECT_STREQ (text, "PROBE");
    std::snprintf (text, sizeof text, "untouched");
    // The call reports success even without a name, so its result doesn't tell whether text was
    // written.
    EXPECT_TRUE (nameless.getEffectName (text));
    EXPECT_STREQ (text, "untouched");
    EXPECT_EQ (count (named, 0), 0);
    EXPECT_EQ (count (nameless, 0), 1);

    std::uint8_t tap = 0xee;
    nameless.vendorSpecific (kSelectorParameterInfo, 0, &tap, static_cast<float> (kFieldTapTarget));
    EXPECT_EQ (tap, 1);
    // The marker goes back in because the last answer was 1. named stops at kFieldDefault, so the
    // same record's tap field must leave the byte alone.
    tap = 0xee;
    named.vendorSpecific (kSelectorParameterInfo, 0, &tap, static_cast<float> (kFieldTapTarget));
    EXPECT_EQ (tap, 0xee);
}
