/*
 * Answers the host's questions about names, units, counts and definition fields straight from a
 * table of records and a unit name that it points to but does not own. Indices are checked before
 * the table is read here, and text goes through the bounded helpers.
 */
#include "effects/framework/CNQFXRecordUnitVst.h"

CNQFXRecordUnitVst::CNQFXRecordUnitVst (audioMasterCallback audioMaster, const ParameterRecord* table, VstInt32 count,
                                        VstInt32 stored, const char* name, VstInt32 lastField)
    : CNQFXVst (audioMaster), records (table), recordCount (count), programParameters (stored), unitName (name),
      lastInfoField (lastField)
{
}

void CNQFXRecordUnitVst::getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept
{
    answerParameterInfo (records, recordCount, index, field, out, lastInfoField);
}

void CNQFXRecordUnitVst::getCount (VstInt32 which, VstInt32* out) noexcept
{
    if (out == nullptr)
        return;
    // Any other `which` leaves *out as it was, so a caller should preset it.
    if (which == kCountProgramParameters)
        *out = programParameters;
    else if (which == kCountAllParameters)
        *out = recordCount;
}

void CNQFXRecordUnitVst::getValueText (VstInt32 index, char* out) noexcept
{
    // The display call comes first because it writes the text that the unit is then appended to;
    // being virtual, it uses the derived unit's format.
    getParameterDisplayImpl (index, out);
    if (isRecordIndex (index))
        appendStringBounded (out, kValueTextBytes, records[index].unit, kUnitBytes);
}

void CNQFXRecordUnitVst::getParameterLabelImpl (VstInt32 index, char* label) noexcept
{
    answerText (label, kUnitBytes, isRecordIndex (index) ? records[index].unit : "");
}

void CNQFXRecordUnitVst::getParameterNameImpl (VstInt32 index, char* name) noexcept
{
    answerText (name, kNameBytes, isRecordIndex (index) ? records[index].name : "");
}

bool CNQFXRecordUnitVst::getEffectNameImpl (char* name) noexcept
{
    if (unitName != nullptr)
        answerText (name, kNameBytes, unitName);
    return true;
}

bool CNQFXRecordUnitVst::getProductStringImpl (char* text) noexcept
{
    if (unitName != nullptr)
        answerText (text, kProductBytes, unitName);
    return true;
}
