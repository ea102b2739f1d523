#pragma once

#include "effects/cabinet/CNQFXCabVst.h"

// The "CAB ISLE T75 4X12" speaker cabinet (cabinet type 10): the cabinet engine with this model's voicing.
class CNQFXCabIsleT754X12Vst final : public CNQFXCabVst
{
public:
    static const CabinetVoicing kVoicing;
    static constexpr VstInt32 kUniqueId = makeFourCC ('C', 'I', 'T', '7');

    explicit CNQFXCabIsleT754X12Vst (audioMasterCallback audioMaster); // [message]
};
