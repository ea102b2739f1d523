#include "effects/amp/CRZFXAmpAtelierClVst.h"

namespace
{
// Voicing: TONE POSITION, HPF, GainShift, BriteCap, PreEq1 Fc/Gain/Q, PreEq2 Fc/Gain/Q, Trim,
// PstLowEq Fc/Gain/Q, PstEq1 Fc/Gain/Q, PstEq2 Fc/Gain/Q, PstEq3 Fc/Gain/Q.
const CRZFXAmpVst::Model kModel {
    "RZ ATELIER CL",
    {0.0f, 160.0f, 1.0f, 6.4f, 240.0f, 0.0f, 2.5f, 7324.0f, 0.0f, 1.0f, -1.5f, 135.0f, 0.0f, 1.0f, 695.0f, 0.0f, 0.5f, 1687.0f, 5.0f, 1.0f, 5908.0f, 6.1f, 0.9f},
    compactamp::kAtelierClTables,
    true,
    true,
    {10e-9f, 10e-9f, 150e3f, 250e3f, 0.0f, 150e3f, 270e-12f, 200e3f, 20e3f, 1e6f, 250e3f},
};
} // namespace

CRZFXAmpAtelierClVst::CRZFXAmpAtelierClVst (audioMasterCallback audioMaster) : CRZFXAmpVst (audioMaster, kModel) {}

const CRZFXAmpVst::Model& CRZFXAmpAtelierClVst::description() noexcept
{
    return kModel;
}
