#pragma once

#include "effects/amp/CRZFXAmpVst.h"

// The compact "RZ ISLE 80S" amplifier.
class CRZFXAmpIsle80SVst final : public CRZFXAmpVst
{
public:
    explicit CRZFXAmpIsle80SVst (audioMasterCallback audioMaster); // [message]

    static const Model& description() noexcept;
};
