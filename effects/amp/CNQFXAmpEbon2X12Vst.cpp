/*
 * Pairs the shared amplifier with this model's constants; construction and the instance-free
 * accessor read one table.
 */
#include "effects/amp/CNQFXAmpEbon2X12Vst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// The second section's coefficients match the BURLAP 4X10's, with b0 = (1 + 0.635390997) / 2 =
// 0.817695498, so change b0 and a1 together.
const AmpModelData kEbon2X12Data = {
    "EBON 2X12",
    "AE22",
    {50, 50,  50, 50, 50,   50, 50, 0,     10, 4, 61,   240, 0,   25, 15000, 0, 3,  -75, 80,   100,
     3,  497, 30, 8,  1993, 0,  10, 20000, 0,  1, 1326, 160, 300, 1,  0,     1, 20, 61,  2282, 35},
    150,
    {0.0854955539f, 0.998458624f, 0.817695498f, 0.635390997f, 0, 0, AmpControlForm::square, AmpControlForm::square,
     AmpControlForm::square, kAmpBassCurveEbon, 15},
    nullptr,
};
} // namespace

CNQFXAmpEbon2X12Vst::CNQFXAmpEbon2X12Vst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kEbon2X12Data) {}

const AmpModelData& CNQFXAmpEbon2X12Vst::modelData() noexcept
{
    return kEbon2X12Data;
}
