#pragma once

#include "effects/framework/ParameterRecord.h"
#include "effects/framework/CNQFXTableModelVst.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Compile-time construction of the models' parameter records and value-text rules, so that each
// model's table reads as one line per parameter.
constexpr ParameterRecord makeRecord (const char* name, const char* unit, std::int32_t kind, std::int32_t steps,
                                      float min, float max, float defaultValue, std::uint8_t expression,
                                      std::uint8_t switchTarget, std::uint8_t tapTarget, float resolution = 1.0f)
{
    ParameterRecord r {};
    r.kind = kind;
    for (int i = 0; i < 31 && name[i] != 0; ++i)
        r.name[i] = name[i];
    for (int i = 0; i < 7 && unit[i] != 0; ++i)
        r.unit[i] = unit[i];
    r.steps = steps;
    r.resolution = resolution;
    r.min = min;
    r.max = max;
    r.defaultValue = defaultValue;
    r.expressionTarget = expression;
    r.switchTarget = switchTarget;
    r.tapTarget = tapTarget;
    return r;
}

constexpr ValueTextRule textRule (ValueFormat format, std::int32_t arg = 0)
{
    return ValueTextRule {format, arg, nullptr, 0};
}

template <std::size_t N>
constexpr ValueTextRule textNames (ValueFormat format, const char* const (&names)[N])
{
    return ValueTextRule {format, 0, names, static_cast<std::int32_t> (N)};
}

// A parameter table assembled at compile time from a model's row of values: one record and its
// value-text rule per add, for families whose models differ only in which knobs they have.
template <std::size_t N>
struct ModelTable
{
    std::array<ParameterRecord, N> records {};
    std::array<ValueTextRule, N> texts {};
    std::int32_t count = 0;

    constexpr void add (const ParameterRecord& record, const ValueTextRule& text)
    {
        records[static_cast<std::size_t> (count)] = record;
        texts[static_cast<std::size_t> (count)] = text;
        ++count;
    }
};

// The spec of a model whose first parameter is set by a tap: a time in ms (TapForm::delayTime) or a
// step of `speedTable` (TapForm::speedStep); its records and value-text rules one per parameter.
constexpr TableModelSpec tapSpec (const char* name, VstInt32 uniqueId, const ParameterRecord* records,
                                  const ValueTextRule* texts, VstInt32 numParameters, VstInt32 numProgramParameters,
                                  TapForm tapForm, VstInt32 factorParameter, float tapTimeoutSeconds,
                                  const float* speedTable = nullptr, VstInt32 speedTableSize = 0)
{
    TableModelSpec spec {};
    spec.displayName = name;
    spec.uniqueId = uniqueId;
    spec.records = records;
    spec.texts = texts;
    spec.numParameters = numParameters;
    spec.numProgramParameters = numProgramParameters;
    spec.tapForm = tapForm;
    spec.tapParameter = 0;
    spec.factorParameter = factorParameter;
    spec.tapTimeoutSeconds = tapTimeoutSeconds;
    spec.speedTable = speedTable;
    spec.speedTableSize = speedTableSize;
    return spec;
}

// The modulation family's form of it: SPEED first, set by a tap as a step of `speedTable`.
template <std::size_t N>
constexpr TableModelSpec speedTapSpec (const char* name, VstInt32 uniqueId, const ParameterRecord (&records)[N],
                                       const ValueTextRule (&texts)[N], VstInt32 numProgramParameters,
                                       VstInt32 factorParameter, float tapTimeoutSeconds, const float* speedTable,
                                       VstInt32 speedTableSize)
{
    return tapSpec (name, uniqueId, records, texts, static_cast<VstInt32> (N), numProgramParameters, TapForm::speedStep,
                    factorParameter, tapTimeoutSeconds, speedTable, speedTableSize);
}
template <std::size_t N>
constexpr TableModelSpec speedTapSpec (const char* name, VstInt32 uniqueId, const ModelTable<N>& table,
                                       VstInt32 numProgramParameters, VstInt32 factorParameter, float tapTimeoutSeconds,
                                       const float* speedTable, VstInt32 speedTableSize)
{
    return tapSpec (name, uniqueId, table.records.data(), table.texts.data(), table.count, numProgramParameters,
                    TapForm::speedStep, factorParameter, tapTimeoutSeconds, speedTable, speedTableSize);
}
