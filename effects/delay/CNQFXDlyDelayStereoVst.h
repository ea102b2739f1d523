#pragma once

#include "effects/delay/CNQFXDlyDelayVst.h"

// The "STEREO DELAY" model: two independent lines, left and right.
class CNQFXDlyDelayStereoVst final : public CNQFXDlyDelayVst
{
public:
    explicit CNQFXDlyDelayStereoVst (audioMasterCallback audioMaster)
        : CNQFXDlyDelayVst (audioMaster, description(), modelVoicing (Model::stereo))
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::stereo); }
};
