#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "ISLE MODERN" amplifier model (Isle family: linear TREBLE and MIDDLE weights, BASS follows an 8-row curve).
class CNQFXAmpIsleModernVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpIsleModernVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
