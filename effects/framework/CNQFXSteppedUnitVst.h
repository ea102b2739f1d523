#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"

#include <atomic>
#include <cstdint>

// A record unit whose parameters are stored as integer steps in display units: the value of a
// parameter is its stored step, and its place in 0..1 counts the record's steps up from the record's
// minimum. What a step does to the sound stays the unit's own (setValue). The steps are single
// relaxed words, so that any thread may read them.
class CNQFXSteppedUnitVst : public CNQFXRecordUnitVst
{
public:
    static constexpr VstInt32 kMaxSteppedParameters = 24;

    void getValue (VstInt32 index, float* out) noexcept override;
    // [message] The step nearest the position, through the unit's setValue.
    void setParameterImpl (VstInt32 index, float normalized, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;

    // The stored step of a parameter; 0 outside the table.
    std::int32_t valueOf (VstInt32 index) const noexcept
    {
        return isRecordIndex (index) ? steps[index].load (std::memory_order_relaxed) : 0;
    }

protected:
    // As CNQFXRecordUnitVst's; `count` is at most kMaxSteppedParameters.
    using CNQFXRecordUnitVst::CNQFXRecordUnitVst;

    // Stores the step of a parameter of the table.
    void storeStep (VstInt32 index, std::int32_t v) noexcept { steps[index].store (v, std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> steps[kMaxSteppedParameters] = {};
};
