#pragma once

#include "effects/modulation/CNQFXModTalkModVst.h"

// The "FILTRON" model: a stereo resonant low-pass swept by the key envelope.
class CNQFXModTalkModFiltronVst final : public CNQFXModTalkModVst
{
public:
    explicit CNQFXModTalkModFiltronVst (audioMasterCallback audioMaster)
        : CNQFXModTalkModVst (audioMaster, description(), false)
    {
    } // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept { return modelDescription (Model::filtron); }
};
