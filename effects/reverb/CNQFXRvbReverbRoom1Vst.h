#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "ROOM 1" reverb model.
class CNQFXRvbReverbRoom1Vst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbRoom1Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
