#include "tests/effects/pedal/PedalTestSupport.h"

#include "effects/pedal/CNQFXPdlAcousticMkVst.h"
#include "effects/pedal/CNQFXPdlCompMkVst.h"
#include "effects/pedal/CNQFXPdlDriveAtelierVst.h"
#include "effects/pedal/CNQFXPdlDriveFatDistVst.h"
#include "effects/pedal/CNQFXPdlDriveFuzzVst.h"
#include "effects/pedal/CNQFXPdlDriveOctaFuzzVst.h"
#include "effects/pedal/CNQFXPdlDriveOrangeDistVst.h"
#include "effects/pedal/CNQFXPdlDriveSuperOdVst.h"
#include "effects/pedal/CNQFXPdlDriveTrebleBoostVst.h"
#include "effects/pedal/CNQFXPdlDriveTubeOdVst.h"
#include "effects/pedal/CNQFXPdlMetalDistVst.h"
#include "effects/pedal/CNQFXPdlOctaveVst.h"
#include "effects/pedal/CNQFXPdlPhaserSablePhaseVst.h"
#include "effects/pedal/CNQFXPdlPhaserUVibeVst.h"
#include "effects/pedal/CNQFXPdlRingModulatorVst.h"
#include "effects/pedal/CNQFXPdlVolumeVst.h"
#include "effects/pedal/CNQFXPdlWahAldorWahVst.h"
#include "effects/pedal/CNQFXPdlWahAutoWahVst.h"

#include <cmath>
#include <cstring>
#include <typeindex>

using namespace pedaltest;

namespace pedaltest
{
#include "tests/effects/pedal/PedalExpectations.inc"
}

namespace
{
// The classes in factory order, for the class check of each type.
const std::vector<std::pair<std::type_index, const char*>>& factoryClasses()
{
    static const std::vector<std::pair<std::type_index, const char*>> classes = {
        {typeid (CNQFXPdlCompMkVst), "CNQFXPdlCompMkVst"},
        {typeid (CNQFXPdlAcousticMkVst), "CNQFXPdlAcousticMkVst"},
        {typeid (CNQFXPdlVolumeVst), "CNQFXPdlVolumeVst"},
        {typeid (CNQFXPdlWahAldorWahVst), "CNQFXPdlWahAldorWahVst"},
        {typeid (CNQFXPdlWahAutoWahVst), "CNQFXPdlWahAutoWahVst"},
        {typeid (CNQFXPdlPhaserUVibeVst), "CNQFXPdlPhaserUVibeVst"},
        {typeid (CNQFXPdlPhaserSablePhaseVst), "CNQFXPdlPhaserSablePhaseVst"},
        {typeid (CNQFXPdlOctaveVst), "CNQFXPdlOctaveVst"},
        {typeid (CNQFXPdlRingModulatorVst), "CNQFXPdlRingModulatorVst"},
        {typeid (CNQFXPdlDriveTrebleBoostVst), "CNQFXPdlDriveTrebleBoostVst"},
        {typeid (CNQFXPdlDriveTubeOdVst), "CNQFXPdlDriveTubeOdVst"},
        {typeid (CNQFXPdlDriveSuperOdVst), "CNQFXPdlDriveSuperOdVst"},
        {typeid (CNQFXPdlDriveAtelierVst), "CNQFXPdlDriveAtelierVst"},
        {typeid (CNQFXPdlDriveFatDistVst), "CNQFXPdlDriveFatDistVst"},
        {typeid (CNQFXPdlDriveOrangeDistVst), "CNQFXPdlDriveOrangeDistVst"},
        {typeid (CNQFXPdlMetalDistVst), "CNQFXPdlMetalDistVst"},
        {typeid (CNQFXPdlDriveFuzzVst), "CNQFXPdlDriveFuzzVst"},
        {typeid (CNQFXPdlDriveOctaFuzzVst), "CNQFXPdlDriveOctaFuzzVst"},
    };
    return classes;
}

template <typename T> T field (CNQFXVst& unit, int index, int f)
{
    T v{};
    unit.vendorSpecific (kSelectorParameterInfo, index, &v, static_cast<float> (f));
    return v;
}

std::string textField (CNQFXVst& unit, int index, int f)
{
    char text[33] = {};
    unit.vendorSpecific (kSelectorParameterInfo, index, text, static_cast<float> (f));
    return text;
}

int count (CNQFXVst& unit, int which)
{
    int n = -7;
    unit.vendorSpecific (kSelectorCount, which, &n, -1.0f);
    return n;
}
} // namespace

TEST (PedalModelFactory, EveryTypeHasItsClassIdentityAndCounts)
{
    ASSERT_EQ (pedalExpectations().size(), static_cast<std::size_t> (kNumPedalModels));
    for (int type = 0; type < kNumPedalModels; ++type)
    {
        const PedalExpectation& e = pedalExpectations()[static_cast<std::size_t> (type)];
        SCOPED_TRACE (e.className);
        auto unit = make (type);
        ASSERT_NE (unit, nullptr);
        EXPECT_EQ (std::type_index (typeid (*unit)), factoryClasses()[static_cast<std::size_t> (type)].first);
        EXPECT_STREQ (factoryClasses()[static_cast<std::size_t> (type)].second, e.className);
        EXPECT_EQ (fourCC (unit->getAeffect()->uniqueID), e.uniqueId);
        char name[64] = {};
        EXPECT_TRUE (unit->getEffectName (name));
        EXPECT_STREQ (name, e.effectName);
        char product[64] = {};
        EXPECT_TRUE (unit->getProductString (product));
        EXPECT_STREQ (product, e.productString);
        EXPECT_EQ (unit->getVendorVersion(), 0x1000000);
        EXPECT_EQ (unit->getAeffect()->numInputs, e.inputs);
        EXPECT_EQ (unit->getAeffect()->numOutputs, 1);
        EXPECT_EQ (count (*unit, 0), e.programParams);
        EXPECT_EQ (count (*unit, 1), static_cast<int> (e.params.size()));
        EXPECT_EQ (count (*unit, 2), -7) << "an unknown count leaves the output alone";
        EXPECT_FALSE (unit->isDefaultsLoaded());
    }
}

TEST (PedalModelFactory, TypesOutsideTheListGiveNothing)
{
    for (int type : {-1, kNumPedalModels, 100})
        EXPECT_EQ (createPedalModel (type, nullptr), nullptr) << type;
    EXPECT_NE (createPedalModel (0, nullptr).get(), createPedalModel (0, nullptr).get());
}

TEST (PedalModelFactory, EveryRecordMatchesItsModelTable)
{
    for (int type = 0; type < kNumPedalModels; ++type)
    {
        const PedalExpectation& e = pedalExpectations()[static_cast<std::size_t> (type)];
        auto unit = make (type);
        for (std::size_t i = 0; i < e.params.size(); ++i)
        {
            const ParamExpectation& p = e.params[i];
            const int index = static_cast<int> (i);
            SCOPED_TRACE (std::string (e.className) + " " + p.name);
            EXPECT_EQ (field<std::int32_t> (*unit, index, kFieldKind), p.kind);
            EXPECT_EQ (textField (*unit, index, kFieldName), p.name);
            EXPECT_EQ (textField (*unit, index, kFieldUnit), p.unit);
            EXPECT_EQ (field<std::int32_t> (*unit, index, kFieldSteps), p.steps);
            EXPECT_EQ (field<float> (*unit, index, kFieldResolution), 1.0f);
            EXPECT_EQ (field<float> (*unit, index, kFieldMin), p.min);
            EXPECT_EQ (field<float> (*unit, index, kFieldMax), p.max);
            EXPECT_EQ (field<float> (*unit, index, kFieldDefault), p.defaultValue);
            EXPECT_EQ (field<std::uint8_t> (*unit, index, kFieldExpressionTarget), p.pedalAssignable);
            EXPECT_EQ (field<std::uint8_t> (*unit, index, kFieldSwitchTarget), 0);
            EXPECT_EQ (field<std::uint8_t> (*unit, index, kFieldTapTarget), 0);
            EXPECT_EQ (valueTextFor (*unit, index, p.defaultValue), p.defaultText);
            char text[64] = "x";
            unit->getParameterName (index, text);
            EXPECT_STREQ (text, p.name);
            unit->getParameterLabel (index, text);
            EXPECT_STREQ (text, p.unit);
        }
        const int past = static_cast<int> (e.params.size());
        EXPECT_EQ (valueText (*unit, past), "");
        EXPECT_EQ (valueTextFor (*unit, past, 1.0f), "");
        EXPECT_EQ (displayText (*unit, past), "");
        EXPECT_EQ (getValue (*unit, past), 0.0f);
    }
}

// After construction each parameter holds its default, except where a model's own store moves a
// value on (the wahs' TYPE sets the LowEq values from the curve).
TEST (PedalModelFactory, ConstructionStoresEveryDefault)
{
    for (int type = 0; type < kNumPedalModels; ++type)
    {
        const PedalExpectation& e = pedalExpectations()[static_cast<std::size_t> (type)];
        auto unit = make (type);
        for (std::size_t i = 0; i < e.params.size(); ++i)
        {
            SCOPED_TRACE (std::string (e.className) + " " + e.params[i].name);
            const int index = static_cast<int> (i);
            float expected = e.params[i].defaultValue;
            if (type == 4 && index == 6)
                expected = 50.0f; // Marjoram's LowEqGain, stored after the record default
            EXPECT_EQ (getValue (*unit, index), expected);
            if (expected == e.params[i].defaultValue)
            {
                EXPECT_EQ (valueText (*unit, index), e.params[i].defaultText);
            }
        }
    }
}

// The normalised path steps, clamps and reads back; values outside 0..1 land on the range's ends.
TEST (PedalModelFactory, NormalisedRoundTripClampsToTheRange)
{
    for (int type = 0; type < kNumPedalModels; ++type)
    {
        const PedalExpectation& e = pedalExpectations()[static_cast<std::size_t> (type)];
        auto unit = make (type);
        for (std::size_t i = 0; i < e.params.size(); ++i)
        {
            const ParamExpectation& p = e.params[i];
            const int index = static_cast<int> (i);
            SCOPED_TRACE (std::string (e.className) + " " + p.name);
            for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
            {
                unit->setParameter (index, t);
                const int step = normalizedToStep (t, p.steps, static_cast<int> (p.min));
                EXPECT_EQ (getValue (*unit, index), static_cast<float> (step));
                EXPECT_FLOAT_EQ (unit->getParameter (index),
                                 stepToNormalized (step, p.steps, static_cast<int> (p.min)));
            }
            unit->setParameter (index, -0.5f);
            EXPECT_EQ (getValue (*unit, index), p.min);
            EXPECT_EQ (unit->getParameter (index), 0.0f);
            unit->setParameter (index, 1.5f);
            EXPECT_EQ (getValue (*unit, index), p.max);
            EXPECT_EQ (unit->getParameter (index), 1.0f);

            setValue (*unit, index, p.defaultValue + (p.defaultValue < 0.0f ? -0.9f : 0.9f));
            EXPECT_EQ (getValue (*unit, index), p.defaultValue) << "display values are truncated toward zero";
        }
    }
}

// Knobs keep an out-of-range display value (their conversion to 0..1 clamps); filter settings and
// table indices are held inside their range, so that no design divides by zero and no table is
// read outside its entries.
TEST (PedalModelFactory, OutOfRangeDisplayValues)
{
    auto ring = make (8);
    setValue (*ring, CNQFXPdlRingModulatorVst::kDirect, 120.0f);
    EXPECT_EQ (valueText (*ring, CNQFXPdlRingModulatorVst::kDirect), "12.0");
    EXPECT_EQ (ring->getParameter (CNQFXPdlRingModulatorVst::kDirect), 1.0f);

    auto atelier = make (12);
    setValue (*atelier, CNQFXPdlDriveVst::kPreEqQ, 0.0f);
    EXPECT_EQ (getValue (*atelier, CNQFXPdlDriveVst::kPreEqQ), 3.0f);
    setValue (*atelier, CNQFXPdlDriveVst::kHpfFc, 1.0e30f);
    EXPECT_EQ (getValue (*atelier, CNQFXPdlDriveVst::kHpfFc), 4000.0f);
    setValue (*atelier, CNQFXPdlDriveVst::kLevel, std::nanf (""));
    EXPECT_EQ (getValue (*atelier, CNQFXPdlDriveVst::kLevel), 0.0f);

    auto sable = make (6);
    setValue (*sable, CNQFXPdlPhaserSablePhaseVst::kSpeed, 5000.0f);
    EXPECT_EQ (getValue (*sable, CNQFXPdlPhaserSablePhaseVst::kSpeed), 100.0f);
    EXPECT_EQ (valueText (*sable, CNQFXPdlPhaserSablePhaseVst::kSpeed), "10.0Hz");
}

TEST (PedalModelFactory, WorkedTexts)
{
    auto atelier = make (12);
    EXPECT_EQ (valueTextFor (*atelier, CNQFXPdlDriveVst::kDrive, 35.9f), "4.5");
    EXPECT_EQ (valueTextFor (*atelier, CNQFXPdlDriveVst::kPreEqGain, 150.0f), "15.0dB");
    EXPECT_EQ (valueTextFor (*atelier, CNQFXPdlDriveVst::kHpfFc, 430.0f), "430Hz");
    EXPECT_EQ (displayText (*atelier, CNQFXPdlDriveVst::kPstEq2Fc), "9295");
    setValue (*atelier, CNQFXPdlDriveVst::kPreEqGain, -480.0f);
    EXPECT_EQ (displayText (*atelier, CNQFXPdlDriveVst::kPreEqGain), "-48.0");

    auto octaFuzz = make (17);
    setValue (*octaFuzz, 4, 7.0f);
    setValue (*octaFuzz, 5, 7.0f);
    EXPECT_EQ (displayText (*octaFuzz, 4), "7");
    EXPECT_EQ (displayText (*octaFuzz, 5), "0.7");

    auto autoWah = make (4);
    EXPECT_EQ (displayText (*autoWah, CNQFXPdlWahVst::kLowEqGain), "5.0");
    EXPECT_EQ (valueText (*autoWah, CNQFXPdlWahVst::kLowEqGain), "5.000000dB");
    setValue (*autoWah, CNQFXPdlWahAutoWahVst::kPolarity, 1.0f);
    EXPECT_EQ (valueText (*autoWah, CNQFXPdlWahAutoWahVst::kPolarity), "DOWN");
    setValue (*autoWah, CNQFXPdlWahVst::kType, 0.0f);
    EXPECT_EQ (getValue (*autoWah, CNQFXPdlWahVst::kLowEqGain), 30.0f);
    EXPECT_EQ (valueText (*autoWah, CNQFXPdlWahVst::kType), "Mallow");

    auto sable = make (6);
    setValue (*sable, CNQFXPdlPhaserSablePhaseVst::kSpeed, 5.0f);
    EXPECT_EQ (valueText (*sable, CNQFXPdlPhaserSablePhaseVst::kSpeed), "0.125Hz");
    setValue (*sable, CNQFXPdlPhaserSablePhaseVst::kType, 2.0f);
    EXPECT_EQ (getValue (*sable, CNQFXPdlPhaserSablePhaseVst::kLfoLpfFc), 395.0f);
    EXPECT_EQ (valueText (*sable, CNQFXPdlPhaserSablePhaseVst::kType), "OCHRE2");

    auto acoustic = make (1);
    setValue (*acoustic, CNQFXPdlAcousticMkVst::kType, 4.0f);
    EXPECT_EQ (valueText (*acoustic, CNQFXPdlAcousticMkVst::kType), "5");

    auto comp = make (0);
    setValue (*comp, CNQFXPdlCompMkVst::kSens, 120.0f);
    EXPECT_EQ (valueText (*comp, CNQFXPdlCompMkVst::kSens), "13.0");
    EXPECT_EQ (valueTextFor (*comp, CNQFXPdlCompMkVst::kLevel, 100.0f), "10.0");
    EXPECT_EQ (valueTextFor (*comp, CNQFXPdlCompMkVst::kSens, 0.0f), "1.0");
}
