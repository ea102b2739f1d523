#pragma once

#include "effects/modulation/CNQFXModTalkModVst.h"

// The "TALK MOD" model: four formant filters morphing between two vowels.
class CNQFXModTalkModTalkVst final : public CNQFXModTalkModVst
{
public:
    explicit CNQFXModTalkModTalkVst (audioMasterCallback audioMaster)
        : CNQFXModTalkModVst (audioMaster, description(), true)
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::talk); }
};
