#pragma once

#include "effects/delay/CNQFXDlyEcho1Vst.h"

// The "ECHO PLUS" model: a slowly wavering echo whose loop low cut follows LO DAMP.
class CNQFXDlyEcho1EchoPlusVst final : public CNQFXDlyEcho1Vst
{
public:
    explicit CNQFXDlyEcho1EchoPlusVst (audioMasterCallback audioMaster)
        : CNQFXDlyEcho1Vst (audioMaster, description(), modelVoicing (Model::echoPlus))
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::echoPlus); }
};
