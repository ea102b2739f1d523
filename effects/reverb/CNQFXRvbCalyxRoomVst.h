#pragma once

#include "effects/reverb/CNQFXRvbCalyxVst.h"

// The "HD-ROOM" model; its table is the one the voicing editor reads.
class CNQFXRvbCalyxRoomVst final : public CNQFXRvbCalyxVst
{
public:
    explicit CNQFXRvbCalyxRoomVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
