/*
 * Configures a cabinet without reflections, leaving the high-pass, the FIR and the four equaliser
 * bands to shape the sound.
 */
#include "effects/cabinet/CNQFXCabEbon2X10Vst.h"

// A delay of 0 still reads the previous FIR output, so the zero gains are what remove both
// reflections.
const CNQFXCabVst::CabinetVoicing CNQFXCabEbon2X10Vst::kVoicing = {
    {200.0f, 100.0f, 8.0f, 2.0f, 2223.0f, -11.6f, 8.0f, 1861.0f, 5.0f, 2.8f, 12000.0f, -6.6f, 0.3f},
    {0.2007797f,  0.664416f,   1.0f,        0.9165952f,   0.5730036f,    0.2452084f,   -0.005073776f,
     -0.2290451f, -0.365083f,  -0.3120539f, -0.1328027f,  0.0055910023f, 0.09579215f,  0.18704905f,
     0.22153182f, 0.17001285f, 0.0871596f,  0.020608498f, -0.01418363f,  -0.010191732f},
    0.02212322f,
    0,
    0.0f,
    0,
    0.0f,
};

CNQFXCabEbon2X10Vst::CNQFXCabEbon2X10Vst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB EBON 2X10", kUniqueId, kVoicing)
{
}
