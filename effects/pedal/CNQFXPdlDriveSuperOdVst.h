#pragma once

#include "effects/pedal/CNQFXPdlDriveVst.h"

// The SUPER OD pedal: an overdrive whose gain rises linearly with DRIVE, with a clean blend.
class CNQFXPdlDriveSuperOdVst final : public CNQFXPdlDriveVst
{
public:
    explicit CNQFXPdlDriveSuperOdVst (audioMasterCallback audioMaster); // [message]

    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;
    static const Voicing kVoicing;
};
