#pragma once

#include "effects/pedal/CNQFXPdlDriveVst.h"

// The TUBE OD pedal: a mid-boosted tube overdrive that mixes some clean signal back in.
class CNQFXPdlDriveTubeOdVst final : public CNQFXPdlDriveVst
{
public:
    explicit CNQFXPdlDriveTubeOdVst (audioMasterCallback audioMaster); // [message]

    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;
    static const Voicing kVoicing;
};
