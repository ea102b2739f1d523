#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The "ROTARY" model: one rotor with two speeds and inertia.
class CNQFXModRotaryVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModRotaryVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
