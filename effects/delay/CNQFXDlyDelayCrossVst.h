#pragma once

#include "effects/delay/CNQFXDlyDelayVst.h"

// The "CROSS DELAY" model: echoes alternate between the sides.
class CNQFXDlyDelayCrossVst final : public CNQFXDlyDelayVst
{
public:
    explicit CNQFXDlyDelayCrossVst (audioMasterCallback audioMaster)
        : CNQFXDlyDelayVst (audioMaster, description(), modelVoicing (Model::cross))
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::cross); }
};
