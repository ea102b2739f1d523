#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "QUARRY" amplifier model (small family: the tone stack is designed from circuit values).
class CNQFXAmpQuarryVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpQuarryVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
