/*
 * Converts between the host's 0..1 positions and stored integer steps, using the record's step
 * count and minimum.
 */
#include "effects/framework/CNQFXSteppedUnitVst.h"

void CNQFXSteppedUnitVst::getValue (VstInt32 index, float* out) noexcept
{
    if (out != nullptr && isRecordIndex (index))
        *out = static_cast<float> (valueOf (index));
}

void CNQFXSteppedUnitVst::setParameterImpl (VstInt32 index, float normalized, VstInt32) noexcept
{
    if (!isRecordIndex (index))
        return;
    const ParameterRecord& r = recordAt (index);
    // Goes through the virtual setValue, not storeStep, so that the derived unit also applies the
    // step to its sound.
    setValue (index, static_cast<float> (normalizedToStep (normalized, r.steps, static_cast<VstInt32> (r.min))));
}

float CNQFXSteppedUnitVst::getParameterImpl (VstInt32 index) noexcept
{
    if (!isRecordIndex (index))
        return 0.0f;
    const ParameterRecord& r = recordAt (index);
    return stepToNormalized (valueOf (index), r.steps, static_cast<VstInt32> (r.min));
}
