#pragma once

#include "effects/delay/CNQFXDlyEcho1Vst.h"

// The "SWEEP DELAY" model: the envelope of input 3 shortens the delay.
class CNQFXDlyEcho1SweepDelayVst final : public CNQFXDlyEcho1Vst
{
public:
    explicit CNQFXDlyEcho1SweepDelayVst (audioMasterCallback audioMaster)
        : CNQFXDlyEcho1Vst (audioMaster, description(), modelVoicing (Model::sweepDelay))
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::sweepDelay); }
};
