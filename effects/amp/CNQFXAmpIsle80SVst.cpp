/*
 * Gives the shared amplifier a table that reuses another model's bass curve but has its own second
 * tone section and defaults.
 */
#include "effects/amp/CNQFXAmpIsle80SVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// The second section follows b0 = (1 + a1) / 2: (1 + 0.7856599) / 2 = 0.89282995.
const AmpModelData kIsle80SData = {
    "ISLE 80S",
    "AIS8",
    {50, 50,  50, 50, 50,   50, 50, 1,    270, 3,  70,  844, 0,  26, 5631, 0, 46, -50, 100,  0,
     17, 647, 0,  32, 3571, 6,  12, 7650, 47,  14, 823, 70,  70, 1,  1,    1, 20, 115, 1373, -16},
    150,
    {0.38017327f, 0.9845044f, 0.89282995f, 0.7856599f, 0, 0, AmpControlForm::linear, AmpControlForm::linear,
     AmpControlForm::square, kAmpBassCurveIsle68P, 8},
    nullptr,
};
} // namespace

CNQFXAmpIsle80SVst::CNQFXAmpIsle80SVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kIsle80SData) {}

const AmpModelData& CNQFXAmpIsle80SVst::modelData() noexcept
{
    return kIsle80SData;
}
