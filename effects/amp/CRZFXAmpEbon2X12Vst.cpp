#include "effects/amp/CRZFXAmpEbon2X12Vst.h"

namespace
{
// Voicing: TONE POSITION, HPF, GainShift, BriteCap, PreEq1 Fc/Gain/Q, PreEq2 Fc/Gain/Q, Trim,
// PstLowEq Fc/Gain/Q, PstEq1 Fc/Gain/Q, PstEq2 Fc/Gain/Q, PstEq3 Fc/Gain/Q.
const CRZFXAmpVst::Model kModel {
    "RZ EBON 2X12",
    {0.0f, 360.0f, 5.0f, 6.1f, 1220.0f, -1.5f, 0.3f, 15000.0f, 0.0f, 0.3f, -7.5f, 80.0f, 0.0f, 0.3f, 497.0f, 3.0f, 0.8f, 1993.0f, 0.0f, 1.0f, 18575.0f, 5.0f, 0.1f},
    compactamp::kEbon2X12Tables,
    true,
    true,
    {47e-9f, 100e-9f, 100e3f, 250e3f, 0.0f, 100e3f, 250e-12f, 200e3f, 10e3f, 1e6f, 250e3f},
};
} // namespace

CRZFXAmpEbon2X12Vst::CRZFXAmpEbon2X12Vst (audioMasterCallback audioMaster) : CRZFXAmpVst (audioMaster, kModel) {}

const CRZFXAmpVst::Model& CRZFXAmpEbon2X12Vst::description() noexcept
{
    return kModel;
}
