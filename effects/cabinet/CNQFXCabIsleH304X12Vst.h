#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB ISLE H30 4X12" speaker cabinet (cabinet type 9): the cabinet engine with this model's voicing.
class CNQFXCabIsleH304X12Vst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'I', 'H', '3');

    explicit CNQFXCabIsleH304X12Vst (audioMasterCallback audioMaster); // [message]
};
