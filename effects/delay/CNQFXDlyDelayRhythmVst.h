#pragma once

#include "effects/delay/CNQFXDlyDelayVst.h"

// The "RHYTHM DELAY" model: the TIME tap plus a second tap in one of eleven rhythm patterns.
class CNQFXDlyDelayRhythmVst final : public CNQFXDlyDelayVst
{
public:
    explicit CNQFXDlyDelayRhythmVst (audioMasterCallback audioMaster)
        : CNQFXDlyDelayVst (audioMaster, description(), modelVoicing (Model::rhythm))
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::rhythm); }
};
