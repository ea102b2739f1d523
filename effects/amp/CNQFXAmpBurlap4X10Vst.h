#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "BURLAP 4X10" amplifier model (big family: TREBLE and MIDDLE weight two fixed first-order sections, BASS follows
// a 15-row curve).
class CNQFXAmpBurlap4X10Vst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpBurlap4X10Vst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
