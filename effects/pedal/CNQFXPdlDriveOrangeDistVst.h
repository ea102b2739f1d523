#pragma once

#include "effects/pedal/CNQFXPdlDriveVst.h"

// The ORANGE DIST pedal: a bright high-gain distortion.
class CNQFXPdlDriveOrangeDistVst final : public CNQFXPdlDriveVst
{
public:
    explicit CNQFXPdlDriveOrangeDistVst (audioMasterCallback audioMaster); // [message]

    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;
    static const Voicing kVoicing;
};
