#pragma once

#include "effects/delay/CNQFXDlyHoldDelayVst.h"

// The "HOLD DELAY" model: HOLD repeats the line without decay (sound on sound).
class CNQFXDlyHoldDelayHoldVst final : public CNQFXDlyHoldDelayVst
{
public:
    explicit CNQFXDlyHoldDelayHoldVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
