#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "Fennel" amplifier model (big family: TREBLE and MIDDLE weight two fixed first-order sections, BASS follows a
// 15-row curve).
class CNQFXAmpFennelVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpFennelVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
