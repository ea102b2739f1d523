/*
 * Provides the constants for a model whose presence weight falls as its knob rises, through the
 * shared constructor and accessor pattern.
 */
#include "effects/amp/CNQFXAmpFennelTbVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// With complementSquare, presence step 25 gives 0.75 * 0.75 = 0.5625, while step 100 gives 0.
const AmpModelData kFennelTBData = {
    "FennelTB",
    "AF1T",
    {50, 50,  50, 50, 50,   50, 50, 1,    323, 2,  39,   180,  -60, 17, 3692, 30, 10, -5,  187,  0,
     10, 338, 30, 12, 1092, 70, 10, 3692, -30, 10, 1275, -400, 110, 0,  0,    0,  17, 137, 1373, -38},
    150,
    {0.132990643f, 0.994859695f, 0.701860845f, 0.40372172f, 0, 0, AmpControlForm::square, AmpControlForm::square,
     AmpControlForm::complementSquare, kAmpBassCurveTb, 15},
    nullptr,
};
} // namespace

CNQFXAmpFennelTbVst::CNQFXAmpFennelTbVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kFennelTBData) {}

const AmpModelData& CNQFXAmpFennelTbVst::modelData() noexcept
{
    return kFennelTBData;
}
