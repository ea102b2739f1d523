#pragma once

#include "effects/modulation/CNQFXModChorusVst.h"

// The "CLASSIC CHORUS" model.
class CNQFXModChorusClassicVst final : public CNQFXModChorusVst
{
public:
    explicit CNQFXModChorusClassicVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
