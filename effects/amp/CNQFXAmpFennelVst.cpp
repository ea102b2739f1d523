/*
 * Sets up the shared amplifier from a table that takes its tone voicing from a named constant.
 */
#include "effects/amp/CNQFXAmpFennelVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// The tone member is held by value, so this table carries its own copy of kAmpPlainBigToneStack.
const AmpModelData kFennelData = {
    "Fennel",
    "AFN1",
    {50, 50,  50, 50, 50,   50, 50, 0,    10, 1,  0,    250,  0,  20, 494, 0, 33, -30, 70,   10,
     1,  250, 30, 10, 7934, 90, 26, 2742, 0,  11, 1275, -400, 10, 0,  0,   0, 17, 137, 1373, -38},
    150,
    kAmpPlainBigToneStack,
    nullptr,
};
} // namespace

CNQFXAmpFennelVst::CNQFXAmpFennelVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kFennelData) {}

const AmpModelData& CNQFXAmpFennelVst::modelData() noexcept
{
    return kFennelData;
}
