/*
 * Hands a constant voicing record to the shared amplifier base, which refers to it for the unit's
 * whole life.
 */
#include "effects/amp/CNQFXAmpIsleModernVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// Since the bass curve is set, BASS interpolates its 8 rows and the component pointer can stay
// null.
const AmpModelData kIsleModernData = {
    "ISLE MODERN",
    "AISM",
    {50, 50,  50, 50, 50,   50,  50, 1,    300, 7,  63,   1061, 3,  26, 6805, -31, 13, -50, 118,  0,
     22, 440, 0,  3,  2778, -20, 10, 5908, 20,  17, 1666, 80,   63, 1,  1,    1,   20, 115, 1373, -16},
    150,
    {0.360818982f, 0.984504402f, 0.874327302f, 0.748654664f, 0, 0, AmpControlForm::linear, AmpControlForm::linear,
     AmpControlForm::square, kAmpBassCurveIsleModern, 8},
    nullptr,
};
} // namespace

CNQFXAmpIsleModernVst::CNQFXAmpIsleModernVst (audioMasterCallback audioMaster)
    : CNQFXAmpVst (audioMaster, kIsleModernData)
{
}

const AmpModelData& CNQFXAmpIsleModernVst::modelData() noexcept
{
    return kIsleModernData;
}
