#pragma once

#include "effects/delay/CNQFXDlyEcho1Vst.h"

// The "MOD DELAY" model of the Delay module: SPEED sets a triangle that swings the read delay.
class CNQFXDlyEcho1ModDelayVst final : public CNQFXDlyEcho1Vst
{
public:
    explicit CNQFXDlyEcho1ModDelayVst (audioMasterCallback audioMaster)
        : CNQFXDlyEcho1Vst (audioMaster, description(), modelVoicing (Model::modDelay))
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::modDelay); }
};
