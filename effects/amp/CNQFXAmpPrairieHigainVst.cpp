/*
 * Gives the amplifier base a constant voicing record, which must outlive the unit because only a
 * reference is kept.
 */
#include "effects/amp/CNQFXAmpPrairieHigainVst.h"
#include "effects/amp/AmpBassCurves.h"

namespace
{
// The Trim default of -55 means -5.5 dB, a gain of about 0.53. The 8 curve rows give BASS seven
// segments.
const AmpModelData kPrairieHigainData = {
    "PRAIRIE HIGAIN",
    "APRH",
    {50, 50,   50, 50, 50,   50, 50, 1,    500, 7,  48,   182, -50, 13, 5067, -60, 10, -55, 47,   0,
     6,  1723, 0,  19, 1488, 0,  17, 9392, 58,  10, 2148, 120, 70,  1,  1,    1,   20, 115, 1373, -16},
    150,
    {0.306791812f, 0.988010883f, 0.898557067f, 0.797114134f, 0, 0, AmpControlForm::linear, AmpControlForm::linear,
     AmpControlForm::square, kAmpBassCurvePrairieHigain, 8},
    nullptr,
};
} // namespace

CNQFXAmpPrairieHigainVst::CNQFXAmpPrairieHigainVst (audioMasterCallback audioMaster)
    : CNQFXAmpVst (audioMaster, kPrairieHigainData)
{
}

const AmpModelData& CNQFXAmpPrairieHigainVst::modelData() noexcept
{
    return kPrairieHigainData;
}
