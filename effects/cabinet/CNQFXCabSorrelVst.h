#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB Sorrel" speaker cabinet (cabinet type 7): the cabinet engine with this model's voicing.
class CNQFXCabSorrelVst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'E', '2', '1');

    explicit CNQFXCabSorrelVst (audioMasterCallback audioMaster); // [message]
};
