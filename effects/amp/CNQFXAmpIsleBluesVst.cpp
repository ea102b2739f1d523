/*
 * Binds one constant voicing record to the shared amplifier base, which keeps a reference to it,
 * so the record has static storage.
 */
#include "effects/amp/CNQFXAmpIsleBluesVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
const AmpModelData kIsleBluesData = {
    "ISLE BLUES",
    "AISB",
    {50, 50,  50, 50, 50,   50, 50, 1,    240, 1,  60,  1838, 0,  10, 3328, -30, 10, 0,  80,   0,
     16, 596, 50, 10, 2173, 0,  33, 7650, 40,  15, 814, 90,   90, 1,  0,    1,   20, 61, 2282, 35},
    150,
    {0.272966802f, 0.989927948f, 0.817695498f, 0.635390997f, 0, 0, AmpControlForm::linear, AmpControlForm::linear,
     AmpControlForm::square, kAmpBassCurveIsleBlues, 8},
    nullptr,
};
} // namespace

CNQFXAmpIsleBluesVst::CNQFXAmpIsleBluesVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kIsleBluesData)
{
}

const AmpModelData& CNQFXAmpIsleBluesVst::modelData() noexcept
{
    return kIsleBluesData;
}
