#pragma once

#include <cstdint>

// The description of one unit parameter as the engine reads it through the vendor-specific call, and
// the selector numbers of that call. Saved programs and the engine rely on these numbers.

// Value class of a parameter (field 0).
enum ParameterKind : std::int32_t
{
    kParameterPlain = 0,
    kParameterStep = 1,
    kParameterSwitch = 2,
    kParameterTimeMs = 4,
    kParameterFrequencyHz = 8,
    kParameterLevelDb = 13,
    kParameterFaderDb = 17, // mixer VOLUME
    kParameterPanPosition = 18, // mixer PAN
};

// One parameter, in the field order of getParameterInfo (fields 0..10).
struct ParameterRecord
{
    std::int32_t kind;
    char name[32];
    char unit[8];
    std::int32_t steps;
    float resolution;
    float min;
    float max;
    float defaultValue;
    std::uint8_t expressionTarget;
    std::uint8_t switchTarget;
    std::uint8_t tapTarget;
};

// Field numbers of getParameterInfo (selector 2, the field passed as the float argument).
enum ParameterField : std::int32_t
{
    kFieldKind = 0,
    kFieldName = 1,
    kFieldUnit = 2,
    kFieldSteps = 3,
    kFieldResolution = 4,
    kFieldMin = 5,
    kFieldMax = 6,
    kFieldDefault = 7,
    kFieldExpressionTarget = 8,
    kFieldSwitchTarget = 9,
    kFieldTapTarget = 10,
};

// Copies field `field` of `record` to out: int32 for 0 and 3, 32 bytes for 1, 8 bytes for 2, a float
// for 4..7, one byte for 8..10. Fields above `lastField` (7 for units without flags, 10 otherwise) and
// negative fields write nothing. Returns whether something was written.
bool copyParameterField (const ParameterRecord& record, std::int32_t field, void* out,
                         std::int32_t lastField = kFieldTapTarget) noexcept;

// Selectors of CNQFXVst::vendorSpecific (lArg).
enum VendorSelector : std::int32_t
{
    kSelectorSetValue = 0,        // ptrArg -> float display value of parameter lArg2
    kSelectorGetValue = 1,        // ptrArg <- float display value
    kSelectorParameterInfo = 2,   // ptrArg <- field (int)floatArg of parameter lArg2
    kSelectorValueText = 3,       // ptrArg <- text of the current value
    kSelectorMeterValue = 4,      // ptrArg <- float meter lArg2
    kSelectorCount = 5,           // ptrArg <- int32; lArg2 0 program parameters, 1 all parameters
    kSelectorAuxCount = 6,        // ptrArg <- int32
    kSelectorAuxValue = 7,        // ptrArg -> input
    kSelectorAuxPair = 8,         // setAuxPair (8, lArg2)
    kSelectorLoadDefaults = 9,
    kSelectorResetState = 10,
    kSelectorClearDefaultsLoaded = 11,
    kSelectorValueTextFor = 12,   // ptrArg <- text of display value floatArg
};

// Which count selector 5 asks for (lArg2).
enum CountKind : std::int32_t
{
    kCountProgramParameters = 0,
    kCountAllParameters = 1,
};

// Buffer sizes of the text answers, in bytes including the NUL.
constexpr int kNameBytes = 32;
constexpr int kUnitBytes = 8;
constexpr int kProgramNameBytes = 24;
constexpr int kProductBytes = 64;
constexpr int kValueTextBytes = 32; // callers of selectors 3 and 12 pass at least this much
