#pragma once

#include "platform/vst/AudioEffectX.h"

// A stereo pass-through unit (copies its two inputs to its two outputs). Nothing in the program
// creates one; kept for completeness of the unit set.
class CNQFXEmptyVst : public AudioEffectX
{
public:
    explicit CNQFXEmptyVst (audioMasterCallback audioMaster, VstInt32 channels = 2);
    ~CNQFXEmptyVst() override = default;

    void processReplacing (float** in, float** out, VstInt32 frames) noexcept override; // [audio]

private:
    VstInt32 channels;
};
