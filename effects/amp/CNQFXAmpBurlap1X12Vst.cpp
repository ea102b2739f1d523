/*
 * Defines a voicing table with static storage, which the constructor passes to the shared
 * amplifier and the accessor returns by reference.
 */
#include "effects/amp/CNQFXAmpBurlap1X12Vst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// Defaults are positional by AmpParameterIndex: entry 17, the trim, is -20. Inserting a value
// shifts all the later ones.
const AmpModelData kBurlap1X12Data = {
    "BURLAP 1X12",
    "AB12",
    {50, 50,  50, 50, 50,   50,  50, 0,    10, 1,  63,   380, 0,  43, 1680, 0, 33, -20, 80,   0,
     10, 487, 0,  10, 3679, -30, 12, 7175, 0,  12, 1326, 160, 50, 0,  0,    0, 17, 137, 1373, -38},
    150,
    {0.177585468f, 0.99783659f, 0.880885661f, 0.761771321f, 0, 0, AmpControlForm::square, AmpControlForm::square,
     AmpControlForm::square, kAmpBassCurveBurlap1X12, 15},
    nullptr,
};
} // namespace

CNQFXAmpBurlap1X12Vst::CNQFXAmpBurlap1X12Vst (audioMasterCallback audioMaster)
    : CNQFXAmpVst (audioMaster, kBurlap1X12Data)
{
}

const AmpModelData& CNQFXAmpBurlap1X12Vst::modelData() noexcept
{
    return kBurlap1X12Data;
}
