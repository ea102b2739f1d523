#pragma once

#include "effects/pedal/CNQFXPdlDriveVst.h"

// The TREBLE BOOST pedal: a treble booster: a high input corner and a gentle clipper.
class CNQFXPdlDriveTrebleBoostVst final : public CNQFXPdlDriveVst
{
public:
    explicit CNQFXPdlDriveTrebleBoostVst (audioMasterCallback audioMaster); // [message]

    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;
    static const Voicing kVoicing;
};
