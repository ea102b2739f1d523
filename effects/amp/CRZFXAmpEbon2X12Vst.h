#pragma once

#include "effects/amp/CRZFXAmpVst.h"

// The compact "RZ EBON 2X12" amplifier.
class CRZFXAmpEbon2X12Vst final : public CRZFXAmpVst
{
public:
    explicit CRZFXAmpEbon2X12Vst (audioMasterCallback audioMaster); // [message]

    static const Model& description() noexcept;
};
