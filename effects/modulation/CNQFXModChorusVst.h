#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The Chorus family: one modulated mono delay line; the models differ only in data.
class CNQFXModChorusVst : public CNQFXTableModelVst
{
protected:
    CNQFXModChorusVst (audioMasterCallback audioMaster, const TableModelSpec& spec) : CNQFXTableModelVst (audioMaster, spec) {}
};
