#pragma once

#include "effects/pedal/CNQFXPdlDriveVst.h"

// The ATELIER pedal: a boutique drive with a strong pre-EQ boost at 750 Hz.
class CNQFXPdlDriveAtelierVst final : public CNQFXPdlDriveVst
{
public:
    explicit CNQFXPdlDriveAtelierVst (audioMasterCallback audioMaster); // [message]

    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;
    static const Voicing kVoicing;
};
