#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "CHAMBER 2" reverb model.
class CNQFXRvbReverbChamber2Vst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbChamber2Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
