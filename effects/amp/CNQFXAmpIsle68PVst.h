#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "ISLE 68P" amplifier model (Isle family: linear TREBLE and MIDDLE weights, BASS follows an 8-row curve).
class CNQFXAmpIsle68PVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpIsle68PVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
