#pragma once

#include "effects/framework/CNQFXTableModelVst.h"

// The high-definition reverb family: three models of one network with a 22-entry table that the
// engine's voicing editor sets in full. Values are limited to their records' ranges; loadDefaults
// changes nothing, so a model keeps its voicing until the engine sets new values.
class CNQFXRvbCalyxVst : public CNQFXTableModelVst
{
public:
    static constexpr const char* kFamilyName = "CALYX";

protected:
    CNQFXRvbCalyxVst (audioMasterCallback audioMaster, const TableModelSpec& spec) : CNQFXTableModelVst (audioMaster, spec) {}
};
