#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "ROOM 2" reverb model.
class CNQFXRvbReverbRoom2Vst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbRoom2Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
