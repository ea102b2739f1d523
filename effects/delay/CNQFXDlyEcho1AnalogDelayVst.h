#pragma once

#include "effects/delay/CNQFXDlyEcho1Vst.h"

// The "ANALOG DELAY" model: the echo line without modulation.
class CNQFXDlyEcho1AnalogDelayVst final : public CNQFXDlyEcho1Vst
{
public:
    explicit CNQFXDlyEcho1AnalogDelayVst (audioMasterCallback audioMaster)
        : CNQFXDlyEcho1Vst (audioMaster, description(), modelVoicing (Model::analogDelay))
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::analogDelay); }
};
