#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB BURLAP 4X10" speaker cabinet (cabinet type 2): the cabinet engine with this model's voicing.
class CNQFXCabBurlap4X10Vst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'B', '4', '1');

    explicit CNQFXCabBurlap4X10Vst (audioMasterCallback audioMaster); // [message]
};
