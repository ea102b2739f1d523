#pragma once

#include "effects/delay/CNQFXDlyDelayVst.h"

// The "2TAP DELAY" model: a second tap at TAP TIME of the delay, heard on the right.
class CNQFXDlyDelay2TapVst final : public CNQFXDlyDelayVst
{
public:
    explicit CNQFXDlyDelay2TapVst (audioMasterCallback audioMaster)
        : CNQFXDlyDelayVst (audioMaster, description(), modelVoicing (Model::twoTap))
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::twoTap); }
};
