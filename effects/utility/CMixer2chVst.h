#pragma once

#include "effects/utility/CMixerVstBase.h"

// The input mixer: CH1 the guitar (the same signal on both sides), CH2 the audition riff.
class CMixer2chVst : public CMixerVstBase
{
public:
    explicit CMixer2chVst (audioMasterCallback audioMaster) : CMixerVstBase (audioMaster, 2)
    {
        setNumInputs (4);
        setUniqueID (makeFourCC ('M', 'I', 'X', '2'));
    }
    VstInt32 getMixerId() const noexcept override { return makeFourCC ('M', 'I', 'X', '2'); }
    VstInt32 getChannelCount() const noexcept override { return 2; }
};
