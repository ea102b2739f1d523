#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB EBON 2X12" speaker cabinet (cabinet type 4): the cabinet engine with this model's voicing.
class CNQFXCabEbon2X12Vst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'E', '2', '1');

    explicit CNQFXCabEbon2X12Vst (audioMasterCallback audioMaster); // [message]
};
