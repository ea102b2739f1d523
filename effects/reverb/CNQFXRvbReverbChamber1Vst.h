#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "CHAMBER 1" reverb model.
class CNQFXRvbReverbChamber1Vst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbChamber1Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
