#pragma once

#include "effects/reverb/CNQFXRvbCalyxVst.h"

// The "HD-CHAMBER" model.
class CNQFXRvbCalyxChamberVst final : public CNQFXRvbCalyxVst
{
public:
    explicit CNQFXRvbCalyxChamberVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
