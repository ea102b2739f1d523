/*
 * Copies input channels unchanged to same-numbered outputs; one constructor argument sets both the
 * declared pin counts and the copy loop's bound.
 */
#include "effects/utility/CNQFXEmptyVst.h"

#include <cstring>

CNQFXEmptyVst::CNQFXEmptyVst (audioMasterCallback audioMaster, VstInt32 channelCount)
    : AudioEffectX (audioMaster, 1, 1), channels (channelCount)
{
    setNumInputs (channelCount);
    setNumOutputs (channelCount);
    setUniqueID (10);
    canProcessReplacing (true);
}

void CNQFXEmptyVst::processReplacing (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr)
        return;
    // A channel processed in place needs no copy, and memmove tolerates partial overlap; a null
    // input leaves its output unwritten.
    for (VstInt32 c = 0; c < channels; ++c)
        if (in[c] != nullptr && out[c] != nullptr && in[c] != out[c])
            std::memmove (out[c], in[c], sizeof (float) * static_cast<std::size_t> (frames));
}
