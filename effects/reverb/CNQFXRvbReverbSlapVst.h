#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "SLAP" reverb model.
class CNQFXRvbReverbSlapVst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbSlapVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
