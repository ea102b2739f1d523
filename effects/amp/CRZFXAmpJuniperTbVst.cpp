#include "effects/amp/CRZFXAmpJuniperTbVst.h"

namespace
{
// Voicing: TONE POSITION, HPF, GainShift, BriteCap, PreEq1 Fc/Gain/Q, PreEq2 Fc/Gain/Q, Trim,
// PstLowEq Fc/Gain/Q, PstEq1 Fc/Gain/Q, PstEq2 Fc/Gain/Q, PstEq3 Fc/Gain/Q.
const CRZFXAmpVst::Model kModel {
    "RZ JuniperTB",
    {0.0f, 500.0f, 5.0f, 2.1f, 120.0f, -10.0f, 3.5f, 15000.0f, -2.0f, 0.3f, -4.0f, 80.0f, 0.0f, 0.8f, 280.0f, 3.0f, 0.5f, 8033.0f, 1.0f, 1.6f, 4167.0f, 4.0f, 1.6f},
    compactamp::kJuniperTbTables,
    true,
    false,
    {22e-9f, 22e-9f, 100e3f, 1e6f, 0.0f, 100e3f, 50e-12f, 500e3f, 20e3f, 1e6f, 1e6f},
};
} // namespace

CRZFXAmpJuniperTbVst::CRZFXAmpJuniperTbVst (audioMasterCallback audioMaster) : CRZFXAmpVst (audioMaster, kModel) {}

const CRZFXAmpVst::Model& CRZFXAmpJuniperTbVst::description() noexcept
{
    return kModel;
}
