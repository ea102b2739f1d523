#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The talk-modulation family: filters swept by the envelope of the key input (input 3).
class CNQFXModTalkModVst : public CNQFXTableModelVst
{
protected:
    CNQFXModTalkModVst (audioMasterCallback audioMaster, const TableModelSpec& spec) : CNQFXTableModelVst (audioMaster, spec) {}
};
