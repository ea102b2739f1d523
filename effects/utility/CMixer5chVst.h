#pragma once

#include "effects/utility/CMixerVstBase.h"

// The output mixer: guitar, microphone, music, metronome and count-in clicks into the device output
// (MASTER) and the recording bus (OUT3/4).
class CMixer5chVst : public CMixerVstBase
{
public:
    explicit CMixer5chVst (audioMasterCallback audioMaster) : CMixerVstBase (audioMaster, 5)
    {
        setNumInputs (10);
        setUniqueID (makeFourCC ('M', 'I', 'X', '5'));
    }
    VstInt32 getMixerId() const noexcept override { return makeFourCC ('M', 'I', 'X', '5'); }
    VstInt32 getChannelCount() const noexcept override { return 5; }
};
