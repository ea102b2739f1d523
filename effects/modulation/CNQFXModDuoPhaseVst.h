#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The "DUO PHASE" model: two six-stage phasers in series or in parallel.
class CNQFXModDuoPhaseVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModDuoPhaseVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
