#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "HALL 1" reverb model.
class CNQFXRvbReverbHall1Vst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbHall1Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
