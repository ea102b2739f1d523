/*
 * Voices the cabinet engine with gentle equaliser boosts, a low input gain and one audible
 * reflection.
 */
#include "effects/cabinet/CNQFXCabBurlap1X8Vst.h"

// The last row's gain of 0 silences the second reflection whatever its delay; the block routine
// still reads that tap.
const CNQFXCabVst::CabinetVoicing CNQFXCabBurlap1X8Vst::kVoicing = {
    {60.0f, 90.0f, 5.1f, 1.1f, 190.0f, 1.5f, 0.5f, 3219.0f, 1.0f, 0.3f, 12000.0f, 0.0f, 0.6f},
    {0.1142416f,  0.4533176f,  0.8576635f,  1.0f,        0.7481766f,    0.2831435f,   -0.1216848f,
     -0.3216952f, -0.3190101f, -0.1797379f, 0.01405288f, 0.1769789f,    0.2672504f,   0.2754673f,
     0.225389f,   0.1680312f,  0.1153838f,  0.05434423f, 0.0035816745f, -0.003476925f},
    0.009765626f,
    31,
    0.24243167f,
    1,
    0.0f,
};

CNQFXCabBurlap1X8Vst::CNQFXCabBurlap1X8Vst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB BURLAP 1X8", kUniqueId, kVoicing)
{
}
