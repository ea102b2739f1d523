/*
 * Checks the twelve cabinet models built by createCabinetModel, from identity and parameter tables
 * to the samples they produce. The table in rows() and the small helpers carry the tests: make
 * builds a unit, getValue, setValue and valueText reach it through vendorSpecific selectors, and
 * run feeds it a generated signal block by block and returns the output. Table tests compare with
 * literals; signal tests compare one unit with another, with silence, or with a Python reference
 * that gets the same settings and samples. Each test builds its own units, so nothing but constant
 * data is shared between tests.
 */
#include "effects/cabinet/CNQFXCabAldorFennelVst.h"
#include "effects/cabinet/CNQFXCabAldorJuniperVst.h"
#include "effects/cabinet/CNQFXCabAldorTamarindVst.h"
#include "effects/cabinet/CNQFXCabBurlap1X12Vst.h"
#include "effects/cabinet/CNQFXCabBurlap1X8Vst.h"
#include "effects/cabinet/CNQFXCabBurlap4X10Vst.h"
#include "effects/cabinet/CNQFXCabEbon2X10Vst.h"
#include "effects/cabinet/CNQFXCabEbon2X12Vst.h"
#include "effects/cabinet/CNQFXCabIsleH304X12Vst.h"
#include "effects/cabinet/CNQFXCabIsleT754X12Vst.h"
#include "effects/cabinet/CNQFXCabPrairieV304X12Vst.h"
#include "effects/cabinet/CNQFXCabSorrelVst.h"
#include "effects/cabinet/CabinetModelFactory.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <typeindex>

namespace
{
// What one model must report. The name is expected from both getEffectName and getProductString,
// and the ID is compared with the four characters packed into uniqueID.
struct CabinetRow
{
    // The class is compared as well as the ID because IDs repeat: CE21 stands in three rows and
    // CAJ3 in two.
    std::type_index cls;
    const char* name;
    const char* id;
    // Raw table defaults in the order of kNames. A frequency may lie below its range, like the 73
    // of CAB BURLAP 1X12, so the value stored after construction can differ from the one here.
    float defaults[13];
    // value texts of the thirteen parameters after construction
    const char* hpfText;
    // Shows the stored value rather than the raw default: a table entry of 73 is expected to read
    // "100Hz".
    const char* lowFcText;
};

// Types in factory order with their names, IDs and defaults as the model tables give them.
const std::vector<CabinetRow>& rows()
{
    // The position of a row is its factory type, so rows must not be reordered on their own. The
    // fixed types used further down follow from it: 1 is CAB BURLAP 1X12, 3 is CAB EBON 2X10 and 7
    // is CAB Sorrel.
    static const std::vector<CabinetRow> r = {
        {typeid (CNQFXCabBurlap1X8Vst),
         "CAB BURLAP 1X8",
         "CB18",
         {60, 90, 5.1f, 1.1f, 190, 1.5f, 0.5f, 3219, 1, 0.3f, 12000, 0, 0.6f},
         "60Hz",
         "100Hz"},
        {typeid (CNQFXCabBurlap1X12Vst),
         "CAB BURLAP 1X12",
         "CB12",
         {120, 73, 9, 2.1f, 12000, -6.6f, 0.3f, 1000, 0, 0.1f, 1000, 0, 0.1f},
         "120Hz",
         "100Hz"},
        {typeid (CNQFXCabBurlap4X10Vst),
         "CAB BURLAP 4X10",
         "CB41",
         {130, 110, 6, 0.6f, 12000, -6.6f, 0.3f, 1000, 0, 0.1f, 1000, 0, 0.1f},
         "130Hz",
         "110Hz"},
        {typeid (CNQFXCabEbon2X10Vst),
         "CAB EBON 2X10",
         "CE21",
         {200, 100, 8, 2, 2223, -11.6f, 8, 1861, 5, 2.8f, 12000, -6.6f, 0.3f},
         "200Hz",
         "100Hz"},
        {typeid (CNQFXCabEbon2X12Vst),
         "CAB EBON 2X12",
         "CE21",
         {100, 100, 6, 1.2f, 12000, -13, 0.3f, 1000, 0, 0.1f, 1000, 0, 0.1f},
         "100Hz",
         "100Hz"},
        {typeid (CNQFXCabAldorFennelVst),
         "CAB ALDOR Fennel",
         "CAF1",
         {80, 94, 8, 1.4f, 12000, -6.6f, 0.3f, 1000, 0, 0.1f, 1000, 0, 0.1f},
         "80Hz",
         "100Hz"},
        {typeid (CNQFXCabAldorJuniperVst),
         "CAB ALDOR Juniper",
         "CAJ3",
         {60, 180, 4, 1.2f, 12000, -6.6f, 0.3f, 1000, 0, 0.1f, 1000, 0, 0.1f},
         "60Hz",
         "180Hz"},
        {typeid (CNQFXCabSorrelVst),
         "CAB Sorrel",
         "CE21",
         {248, 154, 9, 1.8f, 322, 3.6f, 0.8f, 2947, -2.2f, 3, 1046, -5, 2},
         "248Hz",
         "154Hz"},
        {typeid (CNQFXCabAldorTamarindVst),
         "CAB ALDOR Tamarind",
         "CAJ3",
         {90, 140, 12, 2.5f, 2313, 2.5f, 1.6f, 1136, -5.1f, 3, 12000, -9, 0.4f},
         "90Hz",
         "140Hz"},
        {typeid (CNQFXCabIsleH304X12Vst),
         "CAB ISLE H30 4X12",
         "CIH3",
         {100, 80, 4, 2, 600, -13.8f, 8.4f, 1408, -7.9f, 5, 12000, -7, 0.4f},
         "100Hz",
         "100Hz"},
        {typeid (CNQFXCabIsleT754X12Vst),
         "CAB ISLE T75 4X12",
         "CIT7",
         {90, 120, 6, 2, 1432, -5.1f, 2.7f, 925, 5.1f, 2.9f, 11580, -8, 0.4f},
         "90Hz",
         "120Hz"},
        {typeid (CNQFXCabPrairieV304X12Vst),
         "CAB PRAIRIE V30 4X12",
         "CPV3",
         {110, 100, 9, 1.8f, 2766, -7.4f, 2, 684, -7.4f, 1.8f, 12000, -3, 0.4f},
         "110Hz",
         "100Hz"},
    };
    return r;
}

// The position is the parameter index. One cutoff comes first, then four groups of frequency, gain
// and Q, which puts the group frequencies at 1, 4, 7 and 10.
const char* const kNames[13] = {"HPF",        "PstLowEqFc", "PstLowEqGain", "PstLowEqQ",  "PstEq1Fc",
                                "PstEq1Gain", "PstEq1Q",    "PstEq2Fc",     "PstEq2Gain", "PstEq2Q",
                                "PstEq3Fc",   "PstEq3Gain", "PstEq3Q"};

// A null unit is recorded as a failure but still returned, because EXPECT does not leave the
// function. A caller that must stop there has to assert for itself, as the identity test does.
std::unique_ptr<CNQFXVst> make (int type)
{
    auto unit = createCabinetModel (type, nullptr);
    EXPECT_NE (unit, nullptr);
    return unit;
}

// Gives access to the cabinet's own inspection methods. The cast is to a reference, so a unit of
// another class throws std::bad_cast instead of giving null. The reference is valid as long as the
// unique_ptr holds the unit.
CNQFXCabVst& cab (std::unique_ptr<CNQFXVst>& u)
{
    return dynamic_cast<CNQFXCabVst&> (*u);
}

// Reads a parameter in its own unit, such as Hz or dB, where getParameter gives the normalised
// value. The result arrives through the pointer, so a selector that writes nothing reads as 0.
float getValue (CNQFXVst& unit, int index)
{
    float v = 0.0f;
    unit.vendorSpecific (kSelectorGetValue, index, &v, -1.0f);
    return v;
}

// Stores a value in the parameter's own unit: 248 for the cutoff means 248 Hz, whereas
// setParameter expects a position within the range.
void setValue (CNQFXVst& unit, int index, float value)
{
    unit.vendorSpecific (kSelectorSetValue, index, &value, -1.0f);
}

// The buffer starts with a marker so that a selector that writes nothing is told apart from one
// that writes an empty text. The check of index 13 relies on this.
std::string valueText (CNQFXVst& unit, int index)
{
    char text[64] = "untouched";
    unit.vendorSpecific (kSelectorValueText, index, text, -1.0f);
    return text;
}

// Unpacks an ID from its highest byte down, with shifts of 24, 16, 8 and 0: 0x43423138 gives
// "CB18". The cast to unsigned keeps the sign bit out of the shift.
std::string fourCC (int id)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char> ((static_cast<unsigned> (id) >> shift) & 0xFF);
    return s;
}

// Two sines whose sum stays within 0.8 * 1.5 = 1.2. The value depends on the sample number alone,
// so two runs over the same range get identical input however they are cut.
float testSignal (long n)
{
    return 0.8f * static_cast<float> (std::sin (0.03 * static_cast<double> (n)) +
                                      0.5 * std::sin (0.71 * static_cast<double> (n)));
}

// Returns the output of one channel. The sample number passed to fn starts at 0 in each call,
// while the unit keeps its state between calls, so a second run continues the filters and delays
// of the first.
std::vector<float> run (CNQFXVst& unit, long frames, int block, float (*fn) (long))
{
    std::vector<float> out;
    std::vector<float> buf (static_cast<std::size_t> (block));
    float* ch[1] = {buf.data()};
    for (long start = 0; start < frames; start += block)
    {
        // The last block is cut to what is left: 4000 frames in blocks of 63 make 63 full blocks
        // and one of 31.
        const int n = static_cast<int> (std::min<long> (block, frames - start));
        for (int i = 0; i < n; ++i)
            buf[static_cast<std::size_t> (i)] = fn (start + i);
        // Input and output are the same buffer, so the units are exercised in place.
        unit.processReplacing (ch, ch, n);
        out.insert (out.end(), buf.begin(), buf.begin() + n);
    }
    return out;
}

float silence (long)
{
    return 0.0f;
}
} // namespace

TEST (CabinetModelFactory, EveryTypeHasItsClassIdentityAndRecords)
{
    // An assertion rather than an expectation, because the loop below indexes the rows by type.
    ASSERT_EQ (rows().size(), static_cast<std::size_t> (kNumCabinetModels));
    for (int type = 0; type < kNumCabinetModels; ++type)
    {
        const CabinetRow& r = rows()[static_cast<std::size_t> (type)];
        SCOPED_TRACE (r.name);
        auto unit = make (type);
        ASSERT_NE (unit, nullptr);
        EXPECT_EQ (std::type_index (typeid (*unit)), r.cls);
        EXPECT_EQ (fourCC (unit->getAeffect()->uniqueID), r.id);
        char text[64] = {};
        EXPECT_TRUE (unit->getEffectName (text));
        EXPECT_STREQ (text, r.name);
        EXPECT_TRUE (unit->getProductString (text));
        EXPECT_STREQ (text, r.name);
        EXPECT_EQ (unit->getVendorVersion(), 0x1000000);
        EXPECT_EQ (unit->getAeffect()->numInputs, 1);
        EXPECT_EQ (unit->getAeffect()->numOutputs, 1);
        // The marker -7 separates an answer of 0 from no answer. Index 0 must write 0, index 1
        // must write 13, and index 2 must leave the variable alone.
        int n = -7;
        unit->vendorSpecific (kSelectorCount, 0, &n, -1.0f);
        EXPECT_EQ (n, 0);
        unit->vendorSpecific (kSelectorCount, 1, &n, -1.0f);
        EXPECT_EQ (n, 13);
        n = -7;
        unit->vendorSpecific (kSelectorCount, 2, &n, -1.0f);
        EXPECT_EQ (n, -7);
        EXPECT_EQ (cab (unit).getModuleCode(), 0);
        for (int i = 0; i < 13; ++i)
        {
            SCOPED_TRACE (kNames[i]);
            float d = 0.0f;
            // The last argument selects the field, and the field decides what is written through
            // the pointer: a float for the default, characters for the name.
            unit->vendorSpecific (kSelectorParameterInfo, i, &d, static_cast<float> (kFieldDefault));
            EXPECT_EQ (d, r.defaults[i]);
            char name[33] = {};
            unit->vendorSpecific (kSelectorParameterInfo, i, name, static_cast<float> (kFieldName));
            EXPECT_STREQ (name, kNames[i]);
            // The stored value is the default, except that a frequency below the range sits at its end.
            const bool frequency = CNQFXCabVst::isFrequency (i);
            // The cutoff range starts at 10 Hz and the band frequencies at 100 Hz. For type 1 the
            // low band's 73 becomes 100, while its Q of 0.1 is expected unchanged although the Q
            // range starts at 0.3.
            const float lo = i == 0 ? 10.0f : 100.0f;
            const float expected = frequency ? std::max (r.defaults[i], lo) : r.defaults[i];
            EXPECT_NEAR (getValue (*unit, i), expected, 1e-5f);
        }
        EXPECT_EQ (valueText (*unit, 0), r.hpfText);
        EXPECT_EQ (valueText (*unit, 1), r.lowFcText);
    }
    // Just below the list, just past its last type 11, and far outside.
    for (int type : {-1, 12, 40})
        EXPECT_EQ (createCabinetModel (type, nullptr), nullptr);
}

TEST (CabinetModelFactory, RecordsOfTheSharedTable)
{
    struct Rec
    {
        int kind, steps;
        float res, min, max;
        const char* unit;
    };
    // For the frequencies and Q the step count includes both ends: (15000 - 100) / 1 + 1 = 14901
    // and (10 - 0.3) / 0.1 + 1 = 98.
    const Rec fc{8, 14901, 1.0f, 100.0f, 15000.0f, "Hz"}, gain{13, 370, 0.1f, -18.0f, 18.0f, "dB"},
        q{0, 98, 0.1f, 0.3f, 10.0f, ""};
    // The cutoff has a record of its own; the four bands repeat the same frequency, gain and Q
    // records.
    const Rec expected[13] = {
        {8, 1991, 1.0f, 10.0f, 2000.0f, "Hz"}, fc, gain, q, fc, gain, q, fc, gain, q, fc, gain, q};
    auto unit = make (7);
    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE (kNames[i]);
        const ParameterRecord& r = cab (unit).parameterRecord (i);
        EXPECT_EQ (r.kind, expected[i].kind);
        EXPECT_EQ (r.steps, expected[i].steps);
        EXPECT_EQ (r.resolution, expected[i].res);
        EXPECT_EQ (r.min, expected[i].min);
        EXPECT_EQ (r.max, expected[i].max);
        EXPECT_STREQ (r.unit, expected[i].unit);
        std::uint8_t flag = 9;
        unit->vendorSpecific (kSelectorParameterInfo, i, &flag, static_cast<float> (kFieldExpressionTarget));
        EXPECT_EQ (flag, 9) << "the cabinet answers fields 0 to 7 only";
    }
}

TEST (CabinetModelFactory, TextsAndConversions)
{
    auto unit = make (7);
    EXPECT_EQ (valueText (*unit, CNQFXCabVst::kHpf), "248Hz");
    EXPECT_EQ (valueText (*unit, CNQFXCabVst::kPstLowEqGain), "9.000000dB");
    EXPECT_EQ (valueText (*unit, CNQFXCabVst::kPstLowEqQ), "1.800000");
    // The display text is the bare number, while the value text of the same parameter carries the
    // unit.
    char text[64] = "x";
    unit->getParameterDisplay (CNQFXCabVst::kPstLowEqGain, text);
    EXPECT_STREQ (text, "9.000000");
    // Index 13 is one past the last parameter. It must yield an empty text and 0 rather than the
    // data of a neighbour.
    EXPECT_EQ (valueText (*unit, 13), "");
    EXPECT_EQ (unit->getParameter (13), 0.0f);

    // A normalised value maps to min + value * (max - min). Here 10 - 0.2 * 1990 = -388 Hz, which
    // the frequency clamp raises to 10.
    unit->setParameter (CNQFXCabVst::kHpf, -0.2f);
    EXPECT_EQ (getValue (*unit, CNQFXCabVst::kHpf), 10.0f);
    unit->setParameter (CNQFXCabVst::kHpf, 1.7f);
    EXPECT_EQ (getValue (*unit, CNQFXCabVst::kHpf), 2000.0f);
    EXPECT_EQ (unit->getParameter (CNQFXCabVst::kHpf), 1.0f);
    unit->setParameter (CNQFXCabVst::kPstEq1Fc, 2.0f);
    EXPECT_EQ (getValue (*unit, CNQFXCabVst::kPstEq1Fc), 15000.0f);
    unit->setParameter (CNQFXCabVst::kPstEq1Gain, 1.5f); // gains and Q are not clamped
    // -18 + 1.5 * 36 = 36 dB, twice the record's maximum.
    EXPECT_NEAR (getValue (*unit, CNQFXCabVst::kPstEq1Gain), 36.0f, 1e-4f);
    unit->setParameter (CNQFXCabVst::kPstEq1Gain, std::nanf (""));
    EXPECT_NEAR (getValue (*unit, CNQFXCabVst::kPstEq1Gain), 36.0f, 1e-4f) << "a value that is not a number is ignored";
    setValue (*unit, CNQFXCabVst::kPstEq2Q, 4.5f);
    EXPECT_NEAR (getValue (*unit, CNQFXCabVst::kPstEq2Q), 4.5f, 1e-5f);
    // The inverse mapping: 9.7 is the width of the Q range from 0.3 to 10, so 4.5 sits at about
    // 0.433.
    EXPECT_NEAR (unit->getParameter (CNQFXCabVst::kPstEq2Q), (4.5f - 0.3f) / 9.7f, 1e-6f);

    // A band left at 0.1 below the record's minimum keeps it.
    auto burlap = make (1);
    EXPECT_NEAR (getValue (*burlap, CNQFXCabVst::kPstEq2Q), 0.1f, 1e-5f);
    // (0.1 - 0.3) / 9.7 is about -0.02: the normalised value is not clamped on the way out either.
    EXPECT_LT (burlap->getParameter (CNQFXCabVst::kPstEq2Q), 0.0f);
}

TEST (CabinetModelSignal, SilenceStaysSilentAndLoudInputStaysInRange)
{
    for (int type = 0; type < kNumCabinetModels; ++type)
        for (float rate : {44100.0f, 48000.0f, 96000.0f})
            for (int block : {64, 256, 1024})
            {
                SCOPED_TRACE (testing::Message() << "type " << type << " rate " << rate << " block " << block);
                auto unit = make (type);
                unit->setSampleRate (rate);
                unit->setBlockSize (block);
                unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, -1.0f);
                // Silence runs first, while the unit has no signal in its history, so exact zeros
                // can be demanded.
                for (float y : run (*unit, 4096, block, silence))
                    ASSERT_EQ (y, 0.0f);
                // The input reaches up to 50 * 1.2 = 60 times full scale. The comparison is
                // written as <= inside ASSERT_TRUE so that a NaN, which compares false, fails too.
                for (float y : run (*unit, 4096, block, [] (long n) { return 50.0f * testSignal (n); }))
                    ASSERT_TRUE (std::fabs (y) <= 1.0f);
            }
}

TEST (CabinetModelSignal, LoadDefaultsGivesTheSameOutputAsANewUnit)
{
    for (int type = 0; type < kNumCabinetModels; ++type)
    {
        auto fresh = make (type);
        auto used = make (type);
        // Leaves signal in the unit's history and moves a gain to -18 + 0.9 * 36 = 14.4 dB.
        // Loading the defaults has to undo both, or the outputs compared below would differ.
        run (*used, 3000, 256, testSignal);
        used->setParameter (CNQFXCabVst::kPstEq1Gain, 0.9f);
        used->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, -1.0f);
        EXPECT_TRUE (used->isDefaultsLoaded());
        // Vector equality compares the samples exactly, with no tolerance.
        EXPECT_EQ (run (*fresh, 2000, 128, testSignal), run (*used, 2000, 128, testSignal)) << type;
    }
}

TEST (CabinetModelSignal, ResetStateKeepsTheFirHistory)
{
    // Without reflections, and with the filters cleared by the reset, a sound in the second sample
    // can come only from the FIR history.
    auto unit = make (3); // no reflections
    const float impulse[] = {1.0f};
    float x = impulse[0];
    float* ch[1] = {&x};
    unit->processReplacing (ch, ch, 1);
    unit->vendorSpecific (kSelectorResetState, 0, nullptr, -1.0f);
    EXPECT_EQ (cab (unit).cabinetState().writeIndex, 0u);
    // The FIR still holds the impulse, so the next silent sample carries its second tap.
    float next = 0.0f;
    // The channel pointer moves to a fresh silent sample, since x was processed in place and now
    // holds the first output.
    ch[0] = &next;
    unit->processReplacing (ch, ch, 1);
    EXPECT_NE (next, 0.0f);
}

// The FIR runs ahead of the serial part, the high-pass and bands run as staggered lanes that start
// and stop in every run, four or eight lanes wide: neither how a signal is cut into blocks nor the
// lane form may change a single bit, through loud passages, a decay and a silent tail.
TEST (CabinetModelSignal, AnyBlockSplitAndLaneFormGivesTheSameBits)
{
    // Three stretches: up to 24 times full scale until sample 2000, then a decay that starts at
    // half the test signal and falls by a factor of e every 200 samples, then exact zeros from
    // 3000 on.
    const auto signal = [] (long n)
    {
        if (n < 2000)
            return 20.0f * testSignal (n);
        return n < 3000 ? static_cast<float> (0.5 * std::exp (-(n - 2000) / 200.0)) * testSignal (n) : 0.0f;
    };
    for (int type = 0; type < kNumCabinetModels; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        auto reference = make (type);
        // The four-lane form in blocks of 256 is the yardstick for all sixteen combinations of
        // lane form and block size.
        cab (reference).setWideLanes (false);
        const auto expected = run (*reference, 4000, 256, signal);
        for (bool wide : {false, true})
            for (int block : {1, 2, 3, 63, 64, 65, 256, 1000})
            {
                auto unit = make (type);
                cab (unit).setWideLanes (wide);
                const auto out = run (*unit, 4000, block, signal);
                // Comparing bytes is stricter than comparing floats, as 0.0 and -0.0 would count
                // as different. The message asks the unit which form it runs instead of repeating
                // the requested one.
                ASSERT_EQ (0, std::memcmp (out.data(), expected.data(), expected.size() * sizeof (float)))
                    << "block " << block << (cab (unit).runsWideLanes() ? ", eight lanes" : ", four lanes");
            }
    }
}

// The reflection line belongs to the audio thread alone; a reset must still clear it. After 20 silent
// samples the FIR holds only zeros, so with the line and the filters cleared nothing more may sound,
// while a stale line would still send its reflections (delays of 31 samples and more) through.
TEST (CabinetModelSignal, ResetClearsTheReflections)
{
    for (int type = 0; type < kNumCabinetModels; ++type)
    {
        auto unit = make (type);
        const auto& v = cab (unit).voicing();
        // A delay no longer than the FIR could run out during the silence that empties the FIR, so
        // such a model would not show whether the reset cleared anything.
        if (std::max (v.reflectionDelay1, v.reflectionDelay2) <= CNQFXCabVst::kNumFirTaps)
            continue;
        SCOPED_TRACE (testing::Message() << "type " << type);
        run (*unit, 1000, 256, [] (long n) { return 5.0f * testSignal (n); });
        run (*unit, CNQFXCabVst::kNumFirTaps, CNQFXCabVst::kNumFirTaps, silence);
        unit->vendorSpecific (kSelectorResetState, 0, nullptr, -1.0f);
        for (float y : run (*unit, 200, 64, silence))
            ASSERT_EQ (y, 0.0f);
    }
}

TEST (CabinetModelSignal, FiltersKeepTheirDesignUntilAParameterIsStored)
{
    auto unit = make (7);
    const float before = cab (unit).cabinetState().hpA1;
    unit->setSampleRate (48000.0f);
    EXPECT_EQ (cab (unit).cabinetState().hpA1, before);
    // 248 Hz is already this model's cutoff. Storing the same value again therefore shows that the
    // store itself triggers the new design, and that the changed coefficient comes from the sample
    // rate alone.
    setValue (*unit, CNQFXCabVst::kHpf, 248.0f);
    EXPECT_NE (cab (unit).cabinetState().hpA1, before);
    // A one-pole coefficient, exp(-2 pi fc / rate), which is about 0.968 for 248 Hz at 48000.
    EXPECT_NEAR (cab (unit).cabinetState().hpA1, std::exp (-2.0 * 3.141592653589793 * 248.0 / 48000.0), 1e-6);
}

// The whole chain against a reference written separately in numpy, sample by sample.
TEST (CabinetModelSignal, MatchesTheReferenceChain)
{
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists (python))
        FAIL() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const auto script = plektra::test::sourceDir() / "tests/effects/cabinet/cabinet_oracle.py";
    for (int type : {0, 7, 8, 9, 11})
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        auto unit = make (type);
        const auto& v = cab (unit).voicing();
        std::ostringstream request;
        // Nine significant digits are enough to carry a float through text without changing its
        // value.
        request.precision (9);
        request << 44100 << "\n"
                << v.inputGain << " " << v.reflectionDelay1 << " " << v.reflectionGain1 << " " << v.reflectionDelay2
                << " " << v.reflectionGain2 << "\n";
        for (float tap : v.firTaps)
            request << tap << " ";
        request << "\n";
        // Sends the values the unit holds, not the raw defaults, so the reference works with the
        // clamped frequencies.
        for (int i = 0; i < 13; ++i)
            request << getValue (*unit, i) << " ";
        request << "\n";
        const long frames = 1500;
        // This must stay the same expression as the signal given to run below, or the two chains
        // would process different input.
        for (long n = 0; n < frames; ++n)
            request << 20.0f * testSignal (n) << " ";
        request << "\n";
        std::string reply;
        ASSERT_EQ (0, plektra::test::runProgram ({python, script.string()}, &reply, request.str()));
        std::istringstream lines (reply);
        const auto out = run (*unit, frames, 100, [] (long n) { return 20.0f * testSignal (n); });
        double worst = 0.0, energy = 0.0;
        for (long n = 0; n < frames; ++n)
        {
            double expected = 0.0;
            // Stops at the first missing or unreadable number, so a short reply cannot pass as a
            // match.
            ASSERT_TRUE (static_cast<bool> (lines >> expected)) << n;
            worst = std::max (worst, std::fabs (expected - out[static_cast<std::size_t> (n)]));
            energy += expected * expected;
        }
        EXPECT_LT (worst, 1e-6);
        EXPECT_GT (std::sqrt (energy / frames), 0.05) << "the comparison needs a signal well above the tolerance";
    }
}
