#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "SPRING 2" reverb model.
class CNQFXRvbReverbSpring2Vst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbSpring2Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
