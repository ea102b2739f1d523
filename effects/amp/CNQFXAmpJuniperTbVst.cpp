/*
 * Passes a constant voicing record to the amplifier base by reference and returns that same record
 * from modelData.
 */
#include "effects/amp/CNQFXAmpJuniperTbVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// The 138 becomes the PxOutputLevel maximum, just above its default of 137. PRESENCE uses the
// falling form, so t = 0.5 gives 0.25.
const AmpModelData kJuniperTBData = {
    "JuniperTB",
    "AJ3T",
    {50, 50,  50, 50, 50,   50, 50, 0,    500, 4,  21,   120,  -100, 35, 3328, 20, 10, -40, 80,   0,
     8,  280, 30, 5,  8033, 10, 16, 4167, 0,   16, 1275, -400, 90,   0,  0,    0,  17, 137, 1373, -38},
    138,
    {0.132990643f, 0.994859695f, 0.701860845f, 0.40372172f, 0, 0, AmpControlForm::square, AmpControlForm::linear,
     AmpControlForm::complementSquare, kAmpBassCurveTb, 15},
    nullptr,
};
} // namespace

CNQFXAmpJuniperTbVst::CNQFXAmpJuniperTbVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kJuniperTBData)
{
}

const AmpModelData& CNQFXAmpJuniperTbVst::modelData() noexcept
{
    return kJuniperTBData;
}
