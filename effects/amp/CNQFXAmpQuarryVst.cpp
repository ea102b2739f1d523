/*
 * Defines a voicing record and its component array, both static because the base refers to the
 * record and reads the array again on loadDefaults.
 */
#include "effects/amp/CNQFXAmpQuarryVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// c1..c11: c5 is c1 + c2, c8 is c11 in parallel with 1 Mohm.
const float kQuarryComponents[11] = {2.2e-08f, 2.2e-08f,      33000.0f, 1000000.0f, 4.4e-08f, 33000.0f,
                                     4.7e-10f, 166666.65625f, 22000.0f, 1000000.0f, 200000.0f};

// With these components c7 and c8 put the second high-pass corner at about 2032 Hz.
const AmpModelData kQuarryData = {
    "QUARRY",
    "AQRY",
    {50, 50,   50,  50, 50,  50,  50, 1,    375, 6, 0,   250, -124, 16, 841, 67, 20, -30, 90,   70,
     15, 1984, -88, 8,  298, -34, 6,  4325, -15, 9, 700, 80,  10,   1,  1,   1,  20, 115, 1373, -16},
    150,
    kAmpDesignedToneStack,
    kQuarryComponents,
};
} // namespace

CNQFXAmpQuarryVst::CNQFXAmpQuarryVst (audioMasterCallback audioMaster) : CNQFXAmpVst (audioMaster, kQuarryData) {}

const AmpModelData& CNQFXAmpQuarryVst::modelData() noexcept
{
    return kQuarryData;
}
