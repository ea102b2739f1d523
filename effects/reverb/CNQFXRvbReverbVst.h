#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The Reverb family: eleven reverbs that share one network and differ only in their voicing and
// the defaults of their six parameters.
class CNQFXRvbReverbVst : public CNQFXTableModelVst
{
public:
    static constexpr VstInt32 kModuleCode = makeFourCC ('e', 'h', 'p', 'l');

protected:
    CNQFXRvbReverbVst (audioMasterCallback audioMaster, const TableModelSpec& spec) : CNQFXTableModelVst (audioMaster, spec) {}
};
