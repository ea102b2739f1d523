#pragma once

#include "effects/modulation/CNQFXModChorusVst.h"

// The "MOD DELAY" model of the Modulation module: a long modulated delay with feedback.
class CNQFXModChorusDelayVst final : public CNQFXModChorusVst
{
public:
    explicit CNQFXModChorusDelayVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
