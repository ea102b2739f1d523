#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "ATELIER OD" amplifier model (big family: TREBLE and MIDDLE weight two fixed first-order sections, BASS follows a
// 15-row curve).
class CNQFXAmpAtelierOdVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpAtelierOdVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
