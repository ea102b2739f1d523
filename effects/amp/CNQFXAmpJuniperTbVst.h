#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "JuniperTB" amplifier model (big family: TREBLE and MIDDLE weight two fixed first-order sections, BASS follows a
// 15-row curve).
class CNQFXAmpJuniperTbVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpJuniperTbVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
