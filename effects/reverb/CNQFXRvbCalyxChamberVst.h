#pragma once

#include "effects/reverb/CNQFXRvbCalyxVst.h"

// The "HD-CHAMBER" model: the network with the chamber's defaults.
class CNQFXRvbCalyxChamberVst final : public CNQFXRvbCalyxVst
{
public:
    explicit CNQFXRvbCalyxChamberVst (audioMasterCallback audioMaster) : CNQFXRvbCalyxVst (audioMaster, description())
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return spaceDescription (Space::chamber); }
};
