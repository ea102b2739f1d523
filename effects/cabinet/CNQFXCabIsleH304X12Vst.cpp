/*
 * Voices the engine with two narrow midrange cuts and two reflections, the later one inverted and
 * the earlier one in phase.
 */
#include "effects/cabinet/CNQFXCabIsleH304X12Vst.h"

// Delays are masked to the reflection line's size, so a larger value would wrap; 48 reads 49
// samples back.
const CNQFXCabVst::CabinetVoicing CNQFXCabIsleH304X12Vst::kVoicing = {
    {100.0f, 80.0f, 4.0f, 2.0f, 600.0f, -13.8f, 8.4f, 1408.0f, -7.9f, 5.0f, 12000.0f, -7.0f, 0.4f},
    {0.1448958f,  0.5293106f,  0.9202111f,  1.0f,        0.7455763f,   0.3745489f,   0.03226288f,
     -0.2647238f, -0.4686344f, -0.4668603f, -0.2647403f, -0.04661604f, 0.09589262f,  0.2143766f,
     0.2910987f,  0.2855589f,  0.204708f,   0.07526108f, -0.04380806f, -0.028274424f},
    0.02212322f,
    48,
    -0.21212772f,
    21,
    0.19696048f,
};

CNQFXCabIsleH304X12Vst::CNQFXCabIsleH304X12Vst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB ISLE H30 4X12", kUniqueId, kVoicing)
{
}
