#include "effects/utility/CNQFXOneParameterVst.h"

CNQFXOneParameterVst::CNQFXOneParameterVst (audioMasterCallback audioMaster, const ParameterRecord& parameter,
                                            const char* name, VstInt32 lastField)
    : CNQFXVst (audioMaster), record (parameter), unitName (name), lastInfoField (lastField)
{
}

void CNQFXOneParameterVst::getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept
{
    answerParameterInfo (&record, 1, index, field, out, lastInfoField);
}

void CNQFXOneParameterVst::getParameterLabelImpl (VstInt32 index, char* label) noexcept
{
    answerText (label, kUnitBytes, index == 0 ? record.unit : "");
}

void CNQFXOneParameterVst::getParameterNameImpl (VstInt32 index, char* name) noexcept
{
    answerText (name, kNameBytes, index == 0 ? record.name : "");
}

bool CNQFXOneParameterVst::getEffectNameImpl (char* name) noexcept
{
    answerText (name, kNameBytes, unitName);
    return true;
}

bool CNQFXOneParameterVst::getProductStringImpl (char* text) noexcept
{
    answerText (text, kProductBytes, unitName);
    return true;
}
