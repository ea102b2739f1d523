#pragma once

#include "effects/amp/CNQFXAmpVst.h"

// The "ISLE 90S" amplifier model (Isle family: linear TREBLE and MIDDLE weights, BASS follows an 8-row curve).
class CNQFXAmpIsle90SVst final : public CNQFXAmpVst
{
public:
    explicit CNQFXAmpIsle90SVst (audioMasterCallback audioMaster); // [message]

    static const AmpModelData& modelData() noexcept; // [any]
};
