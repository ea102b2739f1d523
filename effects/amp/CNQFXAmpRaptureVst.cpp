/*
 * Keeps a voicing record and its component values in static storage and constructs the amplifier
 * base on them.
 */
#include "effects/amp/CNQFXAmpRaptureVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// c1..c11: c5 is c1 + c2, c8 is c11 in parallel with 1 Mohm.
const float kRaptureComponents[11] = {2.2e-08f, 2.2e-08f,  33000.0f, 1000000.0f, 4.4e-08f, 33000.0f,
                                      4.7e-10f, 200000.0f, 25000.0f, 1000000.0f, 250000.0f};

// The components are read in c1..c11 order by position. Here c7 and c8 put the second high-pass
// corner at about 1693 Hz.
const AmpModelData kRaptureData = {
    "RAPTURE",
    "ARPT",
    {50, 50,   50, 50, 50,   50, 50, 1,    280, 4, 70,   730, 45, 10, 1403, 40, 10, -130, 100,  130,
     10, 1290, 16, 10, 2480, 14, 10, 7017, 51,  3, 1500, 120, 10, 1,  1,    1,  20, 115,  1373, -16},
    150,
    kAmpDesignedToneStack,
    kRaptureComponents,
};
} // namespace

CNQFXAmpRaptureVst::CNQFXAmpRaptureVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kRaptureData) {}

const AmpModelData& CNQFXAmpRaptureVst::modelData() noexcept
{
    return kRaptureData;
}
