#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "PLATE 2" reverb model.
class CNQFXRvbReverbPlate2Vst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbPlate2Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
