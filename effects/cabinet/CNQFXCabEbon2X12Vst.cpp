/*
 * Supplies a voicing with a strong treble cut and a single inverted reflection for the base class
 * to run.
 */
#include "effects/cabinet/CNQFXCabEbon2X12Vst.h"

// An input gain of 0.03125 times the output stage's 16 gives 0.5 before the filters.
const CNQFXCabVst::CabinetVoicing CNQFXCabEbon2X12Vst::kVoicing = {
    {100.0f, 100.0f, 6.0f, 1.2f, 12000.0f, -13.0f, 0.3f, 1000.0f, 0.0f, 0.1f, 1000.0f, 0.0f, 0.1f},
    {0.2684409f,  0.7929178f, 1.0f,        0.7024514f,  0.2794516f,   -0.0290082f, -0.2630457f,
     -0.4088383f, -0.383408f, -0.2524582f, -0.1846433f, -0.193335f,   -0.2021254f, -0.1234206f,
     0.08015564f, 0.2254712f, 0.2186043f,  0.1462485f,  0.023024686f, -0.01946037f},
    0.031250004f,
    32,
    -0.30300906f,
    0,
    0.0f,
};

CNQFXCabEbon2X12Vst::CNQFXCabEbon2X12Vst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB EBON 2X12", kUniqueId, kVoicing)
{
}
