#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB ALDOR Juniper" speaker cabinet (cabinet type 6): the cabinet engine with this model's voicing.
class CNQFXCabAldorJuniperVst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'A', 'J', '3');

    explicit CNQFXCabAldorJuniperVst (audioMasterCallback audioMaster); // [message]
};
