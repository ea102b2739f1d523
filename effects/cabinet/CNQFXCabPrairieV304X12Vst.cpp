/*
 * Supplies the cabinet's fixed FIR and reflections together with equaliser defaults that the
 * user's parameters can later replace.
 */
#include "effects/cabinet/CNQFXCabPrairieV304X12Vst.h"

// Gains are in dB within -18 to 18, so -7.4 is stored as a normalised value near 0.29 and
// converted back.
const CNQFXCabVst::CabinetVoicing CNQFXCabPrairieV304X12Vst::kVoicing = {
    {110.0f, 100.0f, 9.0f, 1.8f, 2766.0f, -7.4f, 2.0f, 684.0f, -7.4f, 1.8f, 12000.0f, -3.0f, 0.4f},
    {0.2374509f,  0.7172109f,  1.0f,        0.9469945f,  0.6887022f,   0.2916838f,  -0.1626182f,
     -0.5475317f, -0.7232298f, -0.6118607f, -0.2642219f, 0.07090514f,  0.2493537f,  0.3137311f,
     0.2455555f,  0.08505812f, -0.0859229f, -0.1832035f, -0.10172003f, 0.001677008f},
    0.022333862f,
    47,
    -0.19696048f,
    12,
    0.13635255f,
};

CNQFXCabPrairieV304X12Vst::CNQFXCabPrairieV304X12Vst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB PRAIRIE V30 4X12", kUniqueId, kVoicing)
{
}
