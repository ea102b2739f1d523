#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "EBON 2X12" amplifier model (big family: TREBLE and MIDDLE weight two fixed first-order sections, BASS follows a
// 15-row curve).
class CNQFXAmpEbon2X12Vst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpEbon2X12Vst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
