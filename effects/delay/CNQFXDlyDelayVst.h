#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The Delay family: stereo, cross, two-tap and rhythm delays with ducking on the key input (input 3).
class CNQFXDlyDelayVst : public CNQFXTableModelVst
{
protected:
    CNQFXDlyDelayVst (audioMasterCallback audioMaster, const TableModelSpec& spec) : CNQFXTableModelVst (audioMaster, spec) {}
};
