/*
 * Couples the shared amplifier to one constant table, used by the constructor and returned by the
 * accessor for the program's lifetime.
 */
#include "effects/amp/CNQFXAmpIsle68PVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// The ISLE 80S uses the same bass curve and first section, so an edit to the curve reaches both.
const AmpModelData kIsle68PData = {
    "ISLE 68P",
    "AIS6",
    {50, 50,  50, 50, 50,   50,  50, 1,    120, 2,  66,   290, 0,  33, 1000, 0, 10, -50, 111,  20,
     7,  398, 80, 6,  2381, -40, 13, 8283, 30,  13, 1786, 90,  10, 1,  0,    1, 20, 61,  2282, 35},
    150,
    {0.38017327f, 0.9845044f, 0.89855707f, 0.79711413f, 0, 0, AmpControlForm::linear, AmpControlForm::linear,
     AmpControlForm::square, kAmpBassCurveIsle68P, 8},
    nullptr,
};
} // namespace

CNQFXAmpIsle68PVst::CNQFXAmpIsle68PVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kIsle68PData) {}

const AmpModelData& CNQFXAmpIsle68PVst::modelData() noexcept
{
    return kIsle68PData;
}
