#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "Juniper" amplifier model (big family: TREBLE and MIDDLE weight two fixed first-order sections, BASS follows a
// 15-row curve).
class CNQFXAmpJuniperVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpJuniperVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
