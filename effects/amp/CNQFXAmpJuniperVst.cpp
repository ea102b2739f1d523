/*
 * Ties a constant voicing record with a shared tone-stack setting to the amplifier base.
 */
#include "effects/amp/CNQFXAmpJuniperVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// Levels are in tenths of a decibel, so the PresGain default of -400 means -40.0 dB.
const AmpModelData kJuniperData = {
    "Juniper",
    "AJP3",
    {50, 50,   50, 50, 50,  50, 50, 0,    10, 2,  0,    250,  0,   20, 3825, 30, 10, -50, 80,   30,
     13, 2381, 0,  10, 596, 40, 5,  8283, 60, 12, 1275, -400, 120, 0,  0,    0,  17, 137, 1373, -38},
    150,
    kAmpPlainBigToneStack,
    nullptr,
};
} // namespace

CNQFXAmpJuniperVst::CNQFXAmpJuniperVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kJuniperData) {}

const AmpModelData& CNQFXAmpJuniperVst::modelData() noexcept
{
    return kJuniperData;
}
