/*
 * Passes this model's constants to the shared amplifier and exposes the same table through a
 * static accessor.
 */
#include "effects/amp/CNQFXAmpIsle90SVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// The first section shares its a1 with the ISLE 68P and 80S but has a lower b0, 0.35756835 against
// 0.38017327, so its output is smaller.
const AmpModelData kIsle90SData = {
    "ISLE 90S",
    "AIS9",
    {50, 50,  50, 50, 50,   50, 50, 1,    212, 5,  81,   130, -11, 39, 5956, 0, 7,  -70, 100,  30,
     14, 893, 0,  10, 1786, 10, 10, 6067, 68,  17, 1092, 70,  80,  1,  1,    1, 20, 115, 1373, -16},
    150,
    {0.35756835f, 0.9845044f, 0.882627f, 0.7652541f, 0, 0, AmpControlForm::linear, AmpControlForm::linear,
     AmpControlForm::square, kAmpBassCurveIsle90S, 8},
    nullptr,
};
} // namespace

CNQFXAmpIsle90SVst::CNQFXAmpIsle90SVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kIsle90SData) {}

const AmpModelData& CNQFXAmpIsle90SVst::modelData() noexcept
{
    return kIsle90SData;
}
