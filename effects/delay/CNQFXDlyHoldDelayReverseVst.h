#pragma once

#include "effects/delay/CNQFXDlyHoldDelayVst.h"

// The "REVERSE DELAY" model: the delayed signal is heard backwards.
class CNQFXDlyHoldDelayReverseVst final : public CNQFXDlyHoldDelayVst
{
public:
    explicit CNQFXDlyHoldDelayReverseVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
