#include "effects/amp/CRZFXAmpIsle68PVst.h"

namespace
{
// Voicing: TONE POSITION, HPF, GainShift, BriteCap, PreEq1 Fc/Gain/Q, PreEq2 Fc/Gain/Q, Trim,
// PstLowEq Fc/Gain/Q, PstEq1 Fc/Gain/Q, PstEq2 Fc/Gain/Q, PstEq3 Fc/Gain/Q.
const CRZFXAmpVst::Model kModel {
    "RZ ISLE 68P",
    {1.0f, 170.0f, 2.0f, 6.6f, 290.0f, 0.0f, 3.3f, 1000.0f, 0.0f, 1.0f, -5.0f, 100.0f, -9.3f, 0.2f, 398.0f, 8.0f, 0.6f, 2381.0f, -4.0f, 1.3f, 8283.0f, 5.6f, 1.3f},
    compactamp::kIsle68PTables,
    false,
    false,
    {22e-9f, 22e-9f, 33e3f, 1e6f, 0.0f, 33e3f, 500e-12f, 200e3f, 25e3f, 1e6f, 250e3f},
};
} // namespace

CRZFXAmpIsle68PVst::CRZFXAmpIsle68PVst (audioMasterCallback audioMaster) : CRZFXAmpVst (audioMaster, kModel) {}

const CRZFXAmpVst::Model& CRZFXAmpIsle68PVst::description() noexcept
{
    return kModel;
}
