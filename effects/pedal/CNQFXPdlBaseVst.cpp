/*
 * Handles parameters for the pedal models: a value is truncated to a step, stored, and passed to
 * the model's applyValue, which turns it into sound settings. The text functions run the other
 * way, from a step through formatValue to a string. Both rely on the unit's own copy of the
 * records, which copyRecords fills from the model's table.
 */
#include "effects/pedal/CNQFXPdlBaseVst.h"

#include <cmath>
#include <cstdio>

// The base gets the address of records before that member is initialised, so its contents count
// only once copyRecords has run. identity is kept as a reference and must outlive the unit.
CNQFXPdlBaseVst::CNQFXPdlBaseVst (audioMasterCallback audioMaster, const Identity& id)
    : CNQFXSteppedUnitVst (audioMaster, records, id.numRecords, id.numProgramParams, id.effectName, kFieldTapTarget),
      identity (id)
{
    setNumInputs (identity.numInputs);
    setNumOutputs (1);
    setUniqueID (identity.uniqueId);
    copyRecords();
}

void CNQFXPdlBaseVst::setValue (VstInt32 index, float value) noexcept
{
    if (!isValidIndex (index))
        return;
    const VstInt32 v = truncateDisplayValue (value);
    // The step is stored before applyValue runs because a model may read it back through valueOf,
    // as ACOUSTIC MK does for TYPE.
    storeStep (index, v);
    applyValue (index, v);
}

VstInt32 CNQFXPdlBaseVst::storedValue (VstInt32 index) const noexcept
{
    return valueOf (index);
}

void CNQFXPdlBaseVst::getValueText (VstInt32 index, char* out) noexcept
{
    if (out == nullptr)
        return;
    out[0] = 0;
    if (!isValidIndex (index))
        return;
    formatValue (index, valueOf (index), out, true);
    appendStringBounded (out, kValueTextBytes, records[index].unit, kUnitBytes);
}

void CNQFXPdlBaseVst::getValueTextFor (VstInt32 index, float value, char* out) noexcept
{
    if (out == nullptr)
        return;
    out[0] = 0;
    if (!isValidIndex (index))
        return;
    formatValue (index, truncateDisplayValue (value), out, true);
    appendStringBounded (out, kValueTextBytes, records[index].unit, kUnitBytes);
}

void CNQFXPdlBaseVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    text[0] = 0;
    if (isValidIndex (index))
        formatValue (index, valueOf (index), text, false);
}

bool CNQFXPdlBaseVst::getProductStringImpl (char* text) noexcept
{
    answerText (text, kProductBytes, identity.productString);
    return true;
}

void CNQFXPdlBaseVst::formatValue (VstInt32, VstInt32 v, char* out, bool) const noexcept
{
    printOneDecimal (out, static_cast<float> (v) * 0.1f);
}

void CNQFXPdlBaseVst::copyRecords() noexcept
{
    for (VstInt32 i = 0; i < identity.numRecords && i < kMaxRecords; ++i)
        records[i] = identity.table[i];
}

void CNQFXPdlBaseVst::applyDefaults (VstInt32 first, VstInt32 last) noexcept
{
    // Goes through the virtual setValue, so the model's DSP state must already exist and the
    // records must be filled.
    for (VstInt32 i = first; i <= last; ++i)
        setValue (i, records[i].defaultValue);
}

VstInt32 CNQFXPdlBaseVst::clampToRecord (VstInt32 index, VstInt32 v) const noexcept
{
    // The index is not checked here, so callers pass a valid one. With a record range of 0 to 100,
    // 130 becomes 100 and -5 becomes 0.
    const auto lo = static_cast<VstInt32> (records[index].min);
    const auto hi = static_cast<VstInt32> (records[index].max);
    return v < lo ? lo : (v > hi ? hi : v);
}

VstInt32 CNQFXPdlBaseVst::storeClamped (VstInt32 index, VstInt32 v) noexcept
{
    storeStep (index, clampToRecord (index, v));
    return valueOf (index);
}

void CNQFXPdlBaseVst::printOneDecimal (char* out, float v) noexcept
{
    std::snprintf (out, kValueTextBytes, "%.1f", static_cast<double> (v));
}

void CNQFXPdlBaseVst::printInteger (char* out, VstInt32 v) noexcept
{
    std::snprintf (out, kValueTextBytes, "%d", static_cast<int> (v));
}
