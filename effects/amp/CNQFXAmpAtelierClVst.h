#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "ATELIER CL" amplifier model (big family: TREBLE and MIDDLE weight two fixed first-order sections, BASS follows a
// 15-row curve).
class CNQFXAmpAtelierClVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpAtelierClVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
