/*
 * Feeds the shared amplifier a table whose tone weights are linear for TREBLE and MIDDLE but
 * square for presence.
 */
#include "effects/amp/CNQFXAmpBurlap4X10Vst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// At step 50 TREBLE weighs 0.5 and presence 0.25. The 15 is the bass curve's row count and must
// not exceed the table's length.
const AmpModelData kBurlap4X10Data = {
    "BURLAP 4X10",
    "AB41",
    {50, 50,  50, 50, 50,   50,  50, 0,    90, 3,  28,   213, 0,  34, 4157, 0, 10, -35, 75,   30,
     11, 370, 0,  8,  2354, -20, 8,  8600, 0,  13, 1666, 133, 10, 1,  0,    1, 20, 61,  2282, 35},
    150,
    {0.177609965f, 0.998112142f, 0.817695498f, 0.635390997f, 0, 0, AmpControlForm::linear, AmpControlForm::linear,
     AmpControlForm::square, kAmpBassCurveBurlap4X10, 15},
    nullptr,
};
} // namespace

CNQFXAmpBurlap4X10Vst::CNQFXAmpBurlap4X10Vst (audioMasterCallback audioMaster)
    : CNQFXAmpVst (audioMaster, kBurlap4X10Data)
{
}

const AmpModelData& CNQFXAmpBurlap4X10Vst::modelData() noexcept
{
    return kBurlap4X10Data;
}
