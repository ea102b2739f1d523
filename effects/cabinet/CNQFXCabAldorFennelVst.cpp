/*
 * Describes one cabinet entirely as data: the base constructor turns the table into parameter
 * defaults, FIR taps and reflection settings.
 */
#include "effects/cabinet/CNQFXCabAldorFennelVst.h"

// The reflection reads one sample beyond its delay, so 31 returns the FIR output from 32 samples
// back, inverted.
const CNQFXCabVst::CabinetVoicing CNQFXCabAldorFennelVst::kVoicing = {
    {80.0f, 94.0f, 8.0f, 1.4f, 12000.0f, -6.6f, 0.3f, 1000.0f, 0.0f, 0.1f, 1000.0f, 0.0f, 0.1f},
    {0.2528842f,  0.7222039f,  1.0f,        0.9349365f,   0.6576241f,    0.3104908f,    -0.06613981f,
     -0.4396306f, -0.6539464f, -0.5427676f, -0.2251714f,  -0.01028119f,  0.08025269f,   0.1517596f,
     0.2159355f,  0.2075818f,  0.0962617f,  0.008058564f, -0.003927556f, -0.0024866082f},
    0.01809931f,
    31,
    -0.2575684f,
    0,
    0.0f,
};

CNQFXCabAldorFennelVst::CNQFXCabAldorFennelVst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB ALDOR Fennel", kUniqueId, kVoicing)
{
}
