#pragma once

#include "effects/modulation/CNQFXModChorusVst.h"

// The "CLASSIC FLANGER" model; TRIGGER restarts the sweep at OFFSET.
class CNQFXModChorusClassicFlangerVst final : public CNQFXModChorusVst
{
public:
    explicit CNQFXModChorusClassicFlangerVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
