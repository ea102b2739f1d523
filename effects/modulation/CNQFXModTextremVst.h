#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The "TEXTREM" model: a stereo tremolo with a pulse-shaped LFO.
class CNQFXModTextremVst final : public CNQFXTableModelVst
{
public:
    explicit CNQFXModTextremVst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;
};
