#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "ISLE BLUES" amplifier model (Isle family: linear TREBLE and MIDDLE weights, BASS follows an 8-row curve).
class CNQFXAmpIsleBluesVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpIsleBluesVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
