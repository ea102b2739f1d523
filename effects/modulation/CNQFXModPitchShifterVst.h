#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The "PITCH SHIFTER" model: two crossfaded taps drifting through a short line.
class CNQFXModPitchShifterVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModPitchShifterVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

    // [message] The PITCH steps that PEDAL PITCH 0 and 127 stand for.
    void setAuxPair (VstInt32 first, VstInt32 second) noexcept override;
    VstInt32 pedalFromStep() const noexcept { return fromStep; }
    VstInt32 pedalToStep() const noexcept { return toStep; }

private:
    VstInt32 fromStep = 0;
    VstInt32 toStep = 0;
};
