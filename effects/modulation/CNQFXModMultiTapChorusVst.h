#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The "MULTI TAP CHORUS" model: three swept taps on one line.
class CNQFXModMultiTapChorusVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModMultiTapChorusVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
