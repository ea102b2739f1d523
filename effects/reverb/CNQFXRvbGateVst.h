#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The "GATE" model: a gated reverb whose tail stops TIME after the input (no level detector).
class CNQFXRvbGateVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXRvbGateVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
