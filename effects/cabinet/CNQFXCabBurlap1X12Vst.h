#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB BURLAP 1X12" speaker cabinet (cabinet type 1): the cabinet engine with this model's voicing.
class CNQFXCabBurlap1X12Vst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'B', '1', '2');

    explicit CNQFXCabBurlap1X12Vst (audioMasterCallback audioMaster); // [message]
};
