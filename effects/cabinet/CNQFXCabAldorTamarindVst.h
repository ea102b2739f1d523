#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB ALDOR Tamarind" speaker cabinet (cabinet type 8): the cabinet engine with this model's voicing.
class CNQFXCabAldorTamarindVst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'A', 'J', '3');

    explicit CNQFXCabAldorTamarindVst (audioMasterCallback audioMaster); // [message]
};
