#pragma once

#include "effects/modulation/CNQFXModChorusVst.h"

// The "STEREO CHORUS" model.
class CNQFXModChorusStereoVst final : public CNQFXModChorusVst
{
public:
    explicit CNQFXModChorusStereoVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
