#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "PRAIRIE HIGAIN" amplifier model (Isle family: linear TREBLE and MIDDLE weights, BASS follows an 8-row curve).
class CNQFXAmpPrairieHigainVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpPrairieHigainVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
