/*
 * Keeps each knob as a position from 0 to 1 and converts it to and from the record's display
 * range. setValue normalises a display value and passes it to setParameterImpl, the one place that
 * writes a position, which then calls the model's applyPosition. The getters read the position
 * rather than the stored step.
 */
#include "effects/pedal/CNQFXPdlVariantVst.h"

#include <cmath>

CNQFXPdlVariantVst::CNQFXPdlVariantVst (audioMasterCallback audioMaster, const Identity& id)
    : CNQFXPdlBaseVst (audioMaster, id)
{
}

void CNQFXPdlVariantVst::setValue (VstInt32 index, float value) noexcept
{
    if (!isValidIndex (index))
        return;
    const ParameterRecord& r = records[index];
    setParameterImpl (index, static_cast<float> (normalizeInRange (value, r.min, r.max)), 0);
}

void CNQFXPdlVariantVst::getValue (VstInt32 index, float* out) noexcept
{
    if (out != nullptr && isValidIndex (index))
        *out = displayValue (index);
}

void CNQFXPdlVariantVst::setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept
{
    if (!isValidIndex (index))
        return;
    // NaN is tested first because it fails both comparisons and would pass through the clamp.
    t = std::isnan (t) ? 0.0f : (t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
    // displayValue reads this entry, so it must be stored before the step is derived from it.
    positions[index] = t;
    storeStep (index, truncateDisplayValue (displayValue (index)));
    applyPosition (index, t, rampLength);
}

float CNQFXPdlVariantVst::getParameterImpl (VstInt32 index) noexcept
{
    return isValidIndex (index) ? positions[index] : 0.0f;
}

float CNQFXPdlVariantVst::displayValue (VstInt32 index) const noexcept
{
    const ParameterRecord& r = records[index];
    return static_cast<float> (denormalizeInRange (positions[index], r.min, r.max));
}

void CNQFXPdlVariantVst::getValueText (VstInt32 index, char* out) noexcept
{
    if (out == nullptr)
        return;
    out[0] = 0;
    if (!isValidIndex (index))
        return;
    printOneDecimal (out, displayValue (index));
    appendStringBounded (out, kValueTextBytes, records[index].unit, kUnitBytes);
}

void CNQFXPdlVariantVst::getValueTextFor (VstInt32 index, float value, char* out) noexcept
{
    if (out == nullptr)
        return;
    // Terminated before the index check, so an invalid index yields an empty string.
    out[0] = 0;
    if (!isValidIndex (index))
        return;
    printOneDecimal (out, value);
    appendStringBounded (out, kValueTextBytes, records[index].unit, kUnitBytes);
}

void CNQFXPdlVariantVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    text[0] = 0;
    if (isValidIndex (index))
        printOneDecimal (text, displayValue (index));
}

// This ends in the pure virtual applyPosition, so it can't run from this class's own constructor,
// only once the model's constructor has begun.
void CNQFXPdlVariantVst::applyVariantDefaults() noexcept
{
    for (VstInt32 i = 0; i < identity.numRecords; ++i)
        setValue (i, records[i].defaultValue);
}
