#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "BURLAP 1X12" amplifier model (big family: TREBLE and MIDDLE weight two fixed first-order sections, BASS follows
// a 15-row curve).
class CNQFXAmpBurlap1X12Vst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpBurlap1X12Vst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
