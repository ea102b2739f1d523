#pragma once

#include "effects/framework/CNQFXVst.h"

// A utility unit with one parameter, index 0: the answers that only read its record and the unit's
// name. The record's unit and name are given for index 0 and an empty text for every other index.
class CNQFXOneParameterVst : public CNQFXVst
{
public:
    void getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept override;
    void getParameterLabelImpl (VstInt32 index, char* label) noexcept override;
    void getParameterNameImpl (VstInt32 index, char* name) noexcept override;
    bool getEffectNameImpl (char* name) noexcept override;
    bool getProductStringImpl (char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kUnitVersion; }

protected:
    // `record` and `unitName` live as long as the program (the unit's static table and a literal);
    // `lastInfoField` is the last definition field the unit answers.
    CNQFXOneParameterVst (audioMasterCallback audioMaster, const ParameterRecord& record, const char* unitName,
                          VstInt32 lastInfoField);

private:
    const ParameterRecord& record;
    const char* const unitName;
    const VstInt32 lastInfoField;
};
