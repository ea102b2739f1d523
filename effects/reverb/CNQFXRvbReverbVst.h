#pragma once

#include "effects/framework/CNQFXTableModelVst.h"
#include "effects/framework/ModelRecords.h"

// The Reverb family: eleven reverbs that share one network and differ only in their voicing and
// the defaults of their six parameters.
class CNQFXRvbReverbVst : public CNQFXTableModelVst
{
public:
    static constexpr VstInt32 kModuleCode = makeFourCC ('e', 'h', 'p', 'l');

    // The value texts in table order; one network, so every model of the family shows its values alike.
    static constexpr ValueTextRule kValueTexts[] = {
        textRule (ValueFormat::tenthPlusOne), // TIME
        textRule (ValueFormat::tenth),        // LO DAMP
        textRule (ValueFormat::tenth),        // HI DAMP
        textRule (ValueFormat::integer),      // PRE DELAY
        textRule (ValueFormat::tenth),        // MIX
        textRule (ValueFormat::tenth),        // INPUT
    };

protected:
    CNQFXRvbReverbVst (audioMasterCallback audioMaster, const TableModelSpec& spec) : CNQFXTableModelVst (audioMaster, spec) {}
};
