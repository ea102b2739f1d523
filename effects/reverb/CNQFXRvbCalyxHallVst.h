#pragma once

#include "effects/reverb/CNQFXRvbCalyxVst.h"

// The "HD-HALL" model: the network with the hall's defaults.
class CNQFXRvbCalyxHallVst final : public CNQFXRvbCalyxVst
{
public:
    explicit CNQFXRvbCalyxHallVst (audioMasterCallback audioMaster)
        : CNQFXRvbCalyxVst (audioMaster, description()) {} // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return spaceDescription (Space::hall); }
};
