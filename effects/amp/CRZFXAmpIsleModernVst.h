#pragma once

#include "effects/amp/CRZFXAmpVst.h"

// The compact "RZ ISLE MODERN" amplifier.
class CRZFXAmpIsleModernVst final : public CRZFXAmpVst
{
public:
    explicit CRZFXAmpIsleModernVst (audioMasterCallback audioMaster); // [message]

    static const Model& description() noexcept;
};
