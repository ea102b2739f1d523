#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "GORGE" amplifier model (Isle family: linear TREBLE and MIDDLE weights, BASS follows an 8-row curve).
class CNQFXAmpGorgeVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpGorgeVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
