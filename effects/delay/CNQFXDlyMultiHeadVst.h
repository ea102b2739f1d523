#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The "MULTI HEAD" model: three playback heads on one line; MODE chooses which sound.
class CNQFXDlyMultiHeadVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXDlyMultiHeadVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
