#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "RAPTURE" amplifier model (small family: the tone stack is designed from circuit values).
class CNQFXAmpRaptureVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpRaptureVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
