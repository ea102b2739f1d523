#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB ALDOR Fennel" speaker cabinet (cabinet type 5): the cabinet engine with this model's voicing.
class CNQFXCabAldorFennelVst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'A', 'F', '1');

    explicit CNQFXCabAldorFennelVst (audioMasterCallback audioMaster); // [message]
};
