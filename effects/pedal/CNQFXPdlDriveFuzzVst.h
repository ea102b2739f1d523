#pragma once

#include "effects/pedal/CNQFXPdlDriveVst.h"

// The FUZZ pedal: a fuzz with a scooped pre-EQ.
class CNQFXPdlDriveFuzzVst final : public CNQFXPdlDriveVst
{
public:
    explicit CNQFXPdlDriveFuzzVst (audioMasterCallback audioMaster); // [message]

    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;
    static const Voicing kVoicing;
};
