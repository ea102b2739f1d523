#include "effects/amp/CRZFXAmpPrairieModernVst.h"

namespace
{
// Voicing: TONE POSITION, HPF, GainShift, BriteCap, PreEq1 Fc/Gain/Q, PreEq2 Fc/Gain/Q, Trim,
// PstLowEq Fc/Gain/Q, PstEq1 Fc/Gain/Q, PstEq2 Fc/Gain/Q, PstEq3 Fc/Gain/Q.
const CRZFXAmpVst::Model kModel {
    "RZ PRAIRIE MODERN",
    {1.0f, 270.0f, 7.0f, 6.3f, 200.0f, 0.0f, 3.0f, 4818.0f, -12.0f, 1.2f, -6.0f, 192.0f, 6.9f, 0.3f, 100.0f, -2.7f, 1.2f, 100.0f, 1.8f, 0.7f, 8917.0f, 6.3f, 0.8f},
    compactamp::kPrairieModernTables,
    false,
    false,
    {20e-9f, 20e-9f, 47e3f, 1e6f, 0.0f, 47e3f, 500e-12f, 125e3f, 25e3f, 250e3f, 250e3f},
};
} // namespace

CRZFXAmpPrairieModernVst::CRZFXAmpPrairieModernVst (audioMasterCallback audioMaster) : CRZFXAmpVst (audioMaster, kModel) {}

const CRZFXAmpVst::Model& CRZFXAmpPrairieModernVst::description() noexcept
{
    return kModel;
}
