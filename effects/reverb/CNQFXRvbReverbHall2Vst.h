#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "HALL 2" reverb model.
class CNQFXRvbReverbHall2Vst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbHall2Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
