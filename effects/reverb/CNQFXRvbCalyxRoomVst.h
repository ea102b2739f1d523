#pragma once

#include "effects/reverb/CNQFXRvbCalyxVst.h"

// The "HD-ROOM" model: the network with the room's defaults.
class CNQFXRvbCalyxRoomVst final : public CNQFXRvbCalyxVst
{
public:
    explicit CNQFXRvbCalyxRoomVst (audioMasterCallback audioMaster)
        : CNQFXRvbCalyxVst (audioMaster, description()) {} // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return spaceDescription (Space::room); }
};
