#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB BURLAP 1X8" speaker cabinet (cabinet type 0): the cabinet engine with this model's voicing.
class CNQFXCabBurlap1X8Vst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'B', '1', '8');

    explicit CNQFXCabBurlap1X8Vst (audioMasterCallback audioMaster); // [message]
};
