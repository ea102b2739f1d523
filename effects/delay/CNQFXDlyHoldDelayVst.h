#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The hold and reverse delays: one mono line of up to 8 s with a HOLD switch.
class CNQFXDlyHoldDelayVst : public CNQFXTableModelVst
{
protected:
    CNQFXDlyHoldDelayVst (audioMasterCallback audioMaster, const TableModelSpec& spec) : CNQFXTableModelVst (audioMaster, spec) {}
};
