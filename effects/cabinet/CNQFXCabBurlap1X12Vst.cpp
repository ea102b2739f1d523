/*
 * Supplies the constants for a cabinet with one positive reflection, which the base class loads
 * while it is being constructed.
 */
#include "effects/cabinet/CNQFXCabBurlap1X12Vst.h"

// The tap magnitudes sum to about 7.2; times the 0.0221 input gain, full-scale input stays near
// 0.16, below the FIR clamp.
const CNQFXCabVst::CabinetVoicing CNQFXCabBurlap1X12Vst::kVoicing = {
    {120.0f, 73.0f, 9.0f, 2.1f, 12000.0f, -6.6f, 0.3f, 1000.0f, 0.0f, 0.1f, 1000.0f, 0.0f, 0.1f},
    {0.2333305f,  0.6938977f,  1.0f,        0.9431884f,   0.570862f,    0.01757049f,  -0.4981292f,
     -0.7566152f, -0.6969408f, -0.4282347f, -0.1093427f,  0.1189976f,   0.2207813f,   0.2630497f,
     0.2564661f,  0.182822f,   0.06307154f, -0.04514672f, -0.07102808f, -0.022030003f},
    0.02212322f,
    35,
    0.18212892f,
    0,
    0.0f,
};

CNQFXCabBurlap1X12Vst::CNQFXCabBurlap1X12Vst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB BURLAP 1X12", kUniqueId, kVoicing)
{
}
