/*
 * Gives the shared cabinet engine a dark voicing with one late, in-phase reflection; the
 * processing itself stays in the base class.
 */
#include "effects/cabinet/CNQFXCabAldorJuniperVst.h"

// The first row follows kParameterTemplate's order, so 180, 4 and 1.2 are PstLowEq's frequency,
// gain and Q.
const CNQFXCabVst::CabinetVoicing CNQFXCabAldorJuniperVst::kVoicing = {
    {60.0f, 180.0f, 4.0f, 1.2f, 12000.0f, -6.6f, 0.3f, 1000.0f, 0.0f, 0.1f, 1000.0f, 0.0f, 0.1f},
    {0.2417063f,  0.733511f,   1.0f,        0.8287426f,  0.4215116f, -0.04997393f, -0.4862044f,
     -0.7422351f, -0.6934983f, -0.3634484f, 0.07045131f, 0.3603866f, 0.3683585f,   0.202055f,
     0.06538147f, 0.01035062f, 0.01796413f, 0.07453302f, 0.0807465f, 0.013326578f},
    0.022727968f,
    48,
    0.15151979f,
    0,
    0.0f,
};

CNQFXCabAldorJuniperVst::CNQFXCabAldorJuniperVst (audioMasterCallback audioMaster)
    : CNQFXCabVst (audioMaster, "CAB ALDOR Juniper", kUniqueId, kVoicing)
{
}
