#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The Echo delay family: one saturating echo line added to both channels; input 3 is the key.
class CNQFXDlyEcho1Vst : public CNQFXTableModelVst
{
protected:
    CNQFXDlyEcho1Vst (audioMasterCallback audioMaster, const TableModelSpec& spec) : CNQFXTableModelVst (audioMaster, spec) {}
};
