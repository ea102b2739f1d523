#pragma once

#include "effects/reverb/CNQFXRvbReverbVst.h"

// The "PLATE 1" reverb model.
class CNQFXRvbReverbPlate1Vst : public CNQFXRvbReverbVst
{
public:
    explicit CNQFXRvbReverbPlate1Vst (audioMasterCallback audioMaster); // [message]

    // The model's identity and parameter table.
    static const TableModelSpec& description() noexcept;

protected:
    // [message] The same model under another description (a unit built on this voicing).
    CNQFXRvbReverbPlate1Vst (audioMasterCallback audioMaster, const TableModelSpec& spec);
};
