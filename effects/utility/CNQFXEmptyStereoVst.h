#pragma once

#include "effects/utility/CNQFXEmptyVst.h"

// The second stereo pass-through unit; behaves exactly as CNQFXEmptyVst. Nothing in the program creates one.
class CNQFXEmptyStereoVst : public CNQFXEmptyVst
{
public:
    explicit CNQFXEmptyStereoVst (audioMasterCallback audioMaster) : CNQFXEmptyVst (audioMaster, 2) {}
};
