#pragma once

#include "effects/framework/CNQFXVst.h"

// A unit that describes its parameters by one table of records: the answers that only read the table,
// the unit's name and how many of its parameters a guitar program stores. Names and units are the
// records' for the table's indices and empty texts for every other index; a unit with no name
// (unitName null) leaves the name answers as the base gives them. A value's text is, unless the unit
// says otherwise, its display text followed by the record's unit.
class CNQFXRecordUnitVst : public CNQFXVst
{
public:
    void processVariantImpl (float**, float**, VstInt32) noexcept override {}
    void getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept override;
    void getCount (VstInt32 which, VstInt32* out) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void getParameterLabelImpl (VstInt32 index, char* label) noexcept override;
    void getParameterNameImpl (VstInt32 index, char* name) noexcept override;
    bool getEffectNameImpl (char* name) noexcept override;
    bool getProductStringImpl (char* text) noexcept override;

protected:
    // `records` (count of them) and `unitName` live as long as the unit (a static table or a member, a
    // literal); `lastInfoField` is the last definition field the unit answers.
    CNQFXRecordUnitVst (audioMasterCallback audioMaster, const ParameterRecord* records, VstInt32 count,
                        VstInt32 programParameters, const char* unitName, VstInt32 lastInfoField);

    bool isRecordIndex (VstInt32 index) const noexcept { return index >= 0 && index < recordCount; }
    const ParameterRecord& recordAt (VstInt32 index) const noexcept { return records[index]; }

private:
    const ParameterRecord* const records;
    const VstInt32 recordCount;
    const VstInt32 programParameters;
    const char* const unitName;
    const VstInt32 lastInfoField;
};
