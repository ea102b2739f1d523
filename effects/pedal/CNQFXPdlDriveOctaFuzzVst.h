#pragma once

#include "effects/pedal/CNQFXPdlDriveVst.h"

// The OCTAFUZZ pedal: an octave-up fuzz: halves, low-passes and rectifies the input before the drive.
class CNQFXPdlDriveOctaFuzzVst final : public CNQFXPdlDriveVst
{
public:
    explicit CNQFXPdlDriveOctaFuzzVst (audioMasterCallback audioMaster); // [message]

    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;
    static const Voicing kVoicing;

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]

    // The fixed pre-filter: a low-pass near 622 Hz (at 44.1 kHz) with a DC gain of about 0.5625.
    static const float kPreFilter[5];

protected:
    // Parameters 4 to 6 are placeholders here: only their values are kept.
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
};
