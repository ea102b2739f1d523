#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB EBON 2X10" speaker cabinet (cabinet type 3): the cabinet engine with this model's voicing.
class CNQFXCabEbon2X10Vst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'E', '2', '1');

    explicit CNQFXCabEbon2X10Vst (audioMasterCallback audioMaster); // [message]
};
