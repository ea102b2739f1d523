#pragma once

#include "effects/pedal/CNQFXPdlDriveVst.h"

// The FAT DIST pedal: a thick high-gain distortion.
class CNQFXPdlDriveFatDistVst final : public CNQFXPdlDriveVst
{
public:
    explicit CNQFXPdlDriveFatDistVst (audioMasterCallback audioMaster); // [message]

    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;
    static const Voicing kVoicing;
};
