/*
 * Hands the shared amplifier a voicing with linear TREBLE and MIDDLE weights and a short bass
 * curve, also readable without an instance.
 */
#include "effects/amp/CNQFXAmpGorgeVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// The row count 8 travels beside the curve pointer, which carries no length, so both must change
// together.
const AmpModelData kGorgeData = {
    "GORGE",
    "AGRG",
    {50, 50,  50,  50, 50,  50, 50, 1,    270, 7, 63,   200, 0,  30, 4818, -120, 12, -60, 33,   49,
     1,  100, -27, 12, 100, 18, 7,  7650, 14,  7, 3473, 100, 90, 1,  1,    1,    20, 115, 1373, -16},
    150,
    {0.23009385f, 0.9880109f, 0.84785867f, 0.69571733f, 0, 0, AmpControlForm::linear, AmpControlForm::linear,
     AmpControlForm::square, kAmpBassCurveGorge, 8},
    nullptr,
};
} // namespace

CNQFXAmpGorgeVst::CNQFXAmpGorgeVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kGorgeData) {}

const AmpModelData& CNQFXAmpGorgeVst::modelData() noexcept
{
    return kGorgeData;
}
