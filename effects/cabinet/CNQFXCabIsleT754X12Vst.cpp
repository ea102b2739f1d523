/*
 * Provides a cabinet voicing in which a cut and a boost shape the midrange and one reflection is
 * added.
 */
#include "effects/cabinet/CNQFXCabIsleT754X12Vst.h"

// Bands run in series in listed order, not by frequency: the 1432 Hz cut comes before the 925 Hz
// boost.
const CNQFXCabVst::CabinetVoicing CNQFXCabIsleT754X12Vst::kVoicing = {
    {90.0f, 120.0f, 6.0f, 2.0f, 1432.0f, -5.1f, 2.7f, 925.0f, 5.1f, 2.9f, 11580.0f, -8.0f, 0.4f},
    {0.3406298f, 0.8759104f,  1.0f,        0.7693816f,   0.4918646f,  0.1106831f, -0.3741152f,
     -0.705649f, -0.7021794f, -0.4391029f, -0.09043677f, 0.1815762f,  0.2827174f, 0.2368107f,
     0.1401443f, 0.02047049f, -0.0458923f, 0.05595424f,  0.17778458f, 0.07629043f},
    0.019531252f,
    27,
    0.2727051f,
    0,
    0.0f,
};

CNQFXCabIsleT754X12Vst::CNQFXCabIsleT754X12Vst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB ISLE T75 4X12", kUniqueId, kVoicing)
{
}
