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
                                      std::uint8_t switchTarget, std::uint8_t tapTarget)
{
    ParameterRecord r {};
    r.kind = kind;
    for (int i = 0; i < 31 && name[i] != 0; ++i)
        r.name[i] = name[i];
    for (int i = 0; i < 7 && unit[i] != 0; ++i)
        r.unit[i] = unit[i];
    r.steps = steps;
    r.resolution = 1.0f;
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
