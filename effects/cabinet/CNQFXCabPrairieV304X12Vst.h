#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB PRAIRIE V30 4X12" speaker cabinet (cabinet type 11): the cabinet engine with this model's voicing.
class CNQFXCabPrairieV304X12Vst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'P', 'V', '3');

    explicit CNQFXCabPrairieV304X12Vst (audioMasterCallback audioMaster); // [message]
};
