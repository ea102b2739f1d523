/*
 * Binds one constant voicing table to the shared amplifier; the constructor and the static
 * accessor use the same object, so both describe the same model.
 */
#include "effects/amp/CNQFXAmpAtelierClVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// Square weights put TREBLE at 0.25 for the default step 50. The second section keeps b0 = (1 +
// a1) / 2.
const AmpModelData kAtelierClData = {
    "ATELIER CL",
    "AACL",
    {50, 50,  50, 50, 50,   50, 50, 0,    130, 1,  64,   240, 0,  25, 7324, 0, 10, -15, 135,  0,
     10, 695, 0,  5,  1687, 60, 10, 5117, 40,  12, 1545, 120, 80, 0,  0,    0, 17, 137, 1373, -38},
    150,
    {0.11030975f, 0.992469907f, 0.828549325f, 0.657098711f, 0, 0, AmpControlForm::square, AmpControlForm::square,
     AmpControlForm::square, kAmpBassCurveAtelierCl, 15},
    nullptr,
};
} // namespace

CNQFXAmpAtelierClVst::CNQFXAmpAtelierClVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kAtelierClData)
{
}

const AmpModelData& CNQFXAmpAtelierClVst::modelData() noexcept
{
    return kAtelierClData;
}
