#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "KESTREL" amplifier model (small family: the tone stack is designed from circuit values).
class CNQFXAmpKestrelVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpKestrelVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
