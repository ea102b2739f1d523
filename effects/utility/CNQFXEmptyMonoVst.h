#pragma once

#include "effects/utility/CNQFXEmptyVst.h"

// The mono pass-through unit: one input copied to one output. Nothing in the program creates one.
class CNQFXEmptyMonoVst : public CNQFXEmptyVst
{
public:
    explicit CNQFXEmptyMonoVst (audioMasterCallback audioMaster) : CNQFXEmptyVst (audioMaster, 1) {}
};
