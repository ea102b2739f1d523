#pragma once

#include "effects/delay/CNQFXDlyEcho1Vst.h"

// The "ANALOG DELAY" model: the echo line without modulation.
class CNQFXDlyEcho1AnalogDelayVst final : public CNQFXDlyEcho1Vst
{
public:
    explicit CNQFXDlyEcho1AnalogDelayVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
