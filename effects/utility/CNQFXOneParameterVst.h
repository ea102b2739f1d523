#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"

// A utility unit with one parameter, index 0, described by its record: a guitar program stores it or
// not, and the unit answers with the framework's version.
class CNQFXOneParameterVst : public CNQFXRecordUnitVst
{
public:
    VstInt32 getVendorVersionImpl() noexcept override { return kUnitVersion; }

protected:
    // `record` and `unitName` live as long as the program (the unit's static table and a literal);
    // `lastInfoField` is the last definition field the unit answers; `stored` whether a program keeps
    // the parameter.
    CNQFXOneParameterVst (audioMasterCallback audioMaster, const ParameterRecord& record, const char* unitName,
                          VstInt32 lastInfoField, bool stored)
        : CNQFXRecordUnitVst (audioMaster, &record, 1, stored ? 1 : 0, unitName, lastInfoField)
    {
    }
};
