#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "SPRING 1" reverb model.
class CNQFXRvbReverbSpring1Vst final : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbSpring1Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
