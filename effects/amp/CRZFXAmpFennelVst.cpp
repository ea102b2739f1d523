#include "effects/amp/CRZFXAmpFennelVst.h"

namespace
{
// Voicing: TONE POSITION, HPF, GainShift, BriteCap, PreEq1 Fc/Gain/Q, PreEq2 Fc/Gain/Q, Trim,
// PstLowEq Fc/Gain/Q, PstEq1 Fc/Gain/Q, PstEq2 Fc/Gain/Q, PstEq3 Fc/Gain/Q.
const CRZFXAmpVst::Model kModel {
    "RZ Fennel",
    {0.0f, 10.0f, 2.0f, 0.0f, 100.0f, 3.0f, 2.0f, 15000.0f, -1.7f, 0.1f, -3.0f, 70.0f, 1.0f, 0.1f, 250.0f, 3.0f, 1.0f, 7934.0f, 9.0f, 2.6f, 2742.0f, 0.0f, 1.1f},
    compactamp::kFennelTables,
    true,
    true,
    {4.7e-9f, 10e-9f, 100e3f, 250e3f, 0.0f, 100e3f, 250e-12f, 333333.34375f, 25e3f, 1e6f, 500e3f},
};
} // namespace

CRZFXAmpFennelVst::CRZFXAmpFennelVst (audioMasterCallback audioMaster) : CRZFXAmpVst (audioMaster, kModel) {}

const CRZFXAmpVst::Model& CRZFXAmpFennelVst::description() noexcept
{
    return kModel;
}
