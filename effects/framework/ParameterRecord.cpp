/*
 * Answers a query for one parameter field by copying that field's raw bytes into the caller's
 * untyped buffer.
 */
#include "effects/framework/ParameterRecord.h"

#include <cstring>

bool copyParameterField (const ParameterRecord& record, std::int32_t field, void* out, std::int32_t lastField) noexcept
{
    // The last test still holds when a caller passes a lastField above 10. With lastField 7, field
    // 8 returns false and out stays untouched.
    if (out == nullptr || field < 0 || field > lastField || field > kFieldTapTarget)
        return false;
    // memcpy asks no alignment of out. Name and unit are copied as whole arrays, so the buffer
    // needs all 32 or 8 bytes even for a short text.
    switch (field)
    {
        case kFieldKind: std::memcpy (out, &record.kind, sizeof (std::int32_t)); break;
        case kFieldName: std::memcpy (out, record.name, sizeof (record.name)); break;
        case kFieldUnit: std::memcpy (out, record.unit, sizeof (record.unit)); break;
        case kFieldSteps: std::memcpy (out, &record.steps, sizeof (std::int32_t)); break;
        case kFieldResolution: std::memcpy (out, &record.resolution, sizeof (float)); break;
        case kFieldMin: std::memcpy (out, &record.min, sizeof (float)); break;
        case kFieldMax: std::memcpy (out, &record.max, sizeof (float)); break;
        case kFieldDefault: std::memcpy (out, &record.defaultValue, sizeof (float)); break;
        case kFieldExpressionTarget: std::memcpy (out, &record.expressionTarget, 1); break;
        case kFieldSwitchTarget: std::memcpy (out, &record.switchTarget, 1); break;
        case kFieldTapTarget: std::memcpy (out, &record.tapTarget, 1); break;
        default: return false;
    }
    return true;
}
