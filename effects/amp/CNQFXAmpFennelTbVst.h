#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "FennelTB" amplifier model (big family: TREBLE and MIDDLE weight two fixed first-order sections, BASS follows a
// 15-row curve).
class CNQFXAmpFennelTbVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpFennelTbVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
