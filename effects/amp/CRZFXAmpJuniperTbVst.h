#pragma once

#include "effects/amp/CRZFXAmpVst.h"

// The compact "RZ JuniperTB" amplifier.
class CRZFXAmpJuniperTbVst final : public CRZFXAmpVst
{
public:
    explicit CRZFXAmpJuniperTbVst (audioMasterCallback audioMaster); // [message]

    static const Model& description() noexcept;
};
