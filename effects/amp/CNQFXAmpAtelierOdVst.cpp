/*
 * Supplies the shared amplifier with this model's constants, readable through the static accessor
 * without building an instance.
 */
#include "effects/amp/CNQFXAmpAtelierOdVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// The bass curve and the first section's coefficients equal the EBON 2X12's, so editing that curve
// changes both models. The uniqueId packs to 0x41414F44.
const AmpModelData kAtelierOdData = {
    "ATELIER OD",
    "AAOD",
    {50, 50,  50, 50, 50,   50,  50, 0,    1552, 8,  63,   473, 42,  10, 5936, -120, 4,  -55, 30,   -80,
     3,  298, 48, 13, 2579, -30, 16, 8125, 20,   10, 1545, 120, 130, 0,  0,    0,    17, 137, 1373, -38},
    150,
    {0.0854955539f, 0.998458624f, 0.854616284f, 0.709232569f, 0, 0, AmpControlForm::square, AmpControlForm::square,
     AmpControlForm::square, kAmpBassCurveEbon, 15},
    nullptr,
};
} // namespace

CNQFXAmpAtelierOdVst::CNQFXAmpAtelierOdVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kAtelierOdData)
{
}

const AmpModelData& CNQFXAmpAtelierOdVst::modelData() noexcept
{
    return kAtelierOdData;
}
