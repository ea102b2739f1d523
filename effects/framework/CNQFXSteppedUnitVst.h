#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"

// A record unit whose parameters are stored as integer steps in display units: the value of a
// parameter is its stored step, and its place in 0..1 counts the record's steps up from the record's
// minimum. What a step does to the sound stays the unit's own (setValue).
class CNQFXSteppedUnitVst : public CNQFXRecordUnitVst
{
public:
    static constexpr VstInt32 kMaxSteppedParameters = 24;

    void getValue (VstInt32 index, float* out) noexcept override;
    // [message] The step nearest the position, through the unit's setValue.
    void setParameterImpl (VstInt32 index, float normalized, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;

protected:
    // As CNQFXRecordUnitVst's; `count` is at most kMaxSteppedParameters.
    using CNQFXRecordUnitVst::CNQFXRecordUnitVst;

    // The stored steps, by parameter index.
    VstInt32 values[kMaxSteppedParameters] = {};
};
