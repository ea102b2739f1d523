#pragma once

#include "effects/amp/CRZFXAmpVst.h"

// The compact "RZ PRAIRIE MODERN" amplifier.
class CRZFXAmpPrairieModernVst final : public CRZFXAmpVst
{
public:
    explicit CRZFXAmpPrairieModernVst (audioMasterCallback audioMaster); // [message]

    static const Model& description() noexcept;
};
