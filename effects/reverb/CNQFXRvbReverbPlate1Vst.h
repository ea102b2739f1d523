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
    // [message] The same voicing under another table (a unit built on it, its slots in another order).
    CNQFXRvbReverbPlate1Vst (audioMasterCallback audioMaster, const TableModelSpec& spec, const Role* roles);
};
