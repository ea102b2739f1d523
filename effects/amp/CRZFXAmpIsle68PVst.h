#pragma once

#include "effects/amp/CRZFXAmpVst.h"

// The compact "RZ ISLE 68P" amplifier.
class CRZFXAmpIsle68PVst final : public CRZFXAmpVst
{
public:
    explicit CRZFXAmpIsle68PVst (audioMasterCallback audioMaster); // [message]

    static const Model& description() noexcept;
};
