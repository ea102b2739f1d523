#pragma once

#include "effects/amp/CRZFXAmpVst.h"

// The compact "RZ ATELIER CL" amplifier.
class CRZFXAmpAtelierClVst final : public CRZFXAmpVst
{
public:
    explicit CRZFXAmpAtelierClVst (audioMasterCallback audioMaster); // [message]

    static const Model& description() noexcept;
};
