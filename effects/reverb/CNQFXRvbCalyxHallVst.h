#pragma once

#include "effects/reverb/CNQFXRvbCalyxVst.h"

// The "HD-HALL" model.
class CNQFXRvbCalyxHallVst final : public CNQFXRvbCalyxVst
{
public:
    explicit CNQFXRvbCalyxHallVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
