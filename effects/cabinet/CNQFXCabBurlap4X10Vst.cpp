/*
 * Sets up a cabinet whose sound comes from its FIR, one reflection and two equaliser bands with
 * non-zero gain.
 */
#include "effects/cabinet/CNQFXCabBurlap4X10Vst.h"

// The input gain meets a fixed output gain of 16, so 0.0232 gives about 0.37 overall.
const CNQFXCabVst::CabinetVoicing CNQFXCabBurlap4X10Vst::kVoicing = {
    {130.0f, 110.0f, 6.0f, 0.6f, 12000.0f, -6.6f, 0.3f, 1000.0f, 0.0f, 0.1f, 1000.0f, 0.0f, 0.1f},
    {0.2333793f,  0.7310011f,  1.0f,        0.7784516f, 0.2628935f,  -0.2292348f,  -0.4626876f,
     -0.4128406f, -0.1871983f, 0.05152817f, 0.1433902f, 0.01362061f, -0.1792116f,  -0.2433679f,
     -0.1199758f, 0.1297285f,  0.2611069f,  0.2014633f, 0.0670739f,  0.0011087162f},
    0.023193361f,
    42,
    0.16665651f,
    0,
    0.0f,
};

CNQFXCabBurlap4X10Vst::CNQFXCabBurlap4X10Vst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB BURLAP 4X10", kUniqueId, kVoicing)
{
}
