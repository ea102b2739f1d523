#pragma once

#include "effects/reverb/CNQFXRvbReverbPlate1Vst.h"

// The echo unit of the microphone input: PLATE 1 with MIX first, starting dry.
class CNQFXEchoVst final : public CNQFXRvbReverbPlate1Vst
{
public:
    explicit CNQFXEchoVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
