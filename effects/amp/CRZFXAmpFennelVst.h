#pragma once

#include "effects/amp/CRZFXAmpVst.h"

// The compact "RZ Fennel" amplifier.
class CRZFXAmpFennelVst final : public CRZFXAmpVst
{
public:
    explicit CRZFXAmpFennelVst (audioMasterCallback audioMaster); // [message]

    static const Model& description() noexcept;
};
