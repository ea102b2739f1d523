#include "effects/amp/CRZFXAmpIsleModernVst.h"

namespace
{
// Voicing: TONE POSITION, HPF, GainShift, BriteCap, PreEq1 Fc/Gain/Q, PreEq2 Fc/Gain/Q, Trim,
// PstLowEq Fc/Gain/Q, PstEq1 Fc/Gain/Q, PstEq2 Fc/Gain/Q, PstEq3 Fc/Gain/Q.
const CRZFXAmpVst::Model kModel {
    "RZ ISLE MODERN",
    {1.0f, 300.0f, 7.0f, 6.3f, 1061.0f, 0.3f, 2.6f, 6805.0f, -3.1f, 1.3f, -5.0f, 340.0f, 4.5f, 0.2f, 12000.0f, 3.0f, 0.3f, 1191.0f, 1.0f, 0.6f, 6067.0f, 5.0f, 1.5f},
    compactamp::kIsleModernTables,
    false,
    false,
    {22e-9f, 22e-9f, 33e3f, 1e6f, 0.0f, 33e3f, 470e-12f, 166666.65625f, 22e3f, 1e6f, 200e3f},
};
} // namespace

CRZFXAmpIsleModernVst::CRZFXAmpIsleModernVst (audioMasterCallback audioMaster) : CRZFXAmpVst (audioMaster, kModel) {}

const CRZFXAmpVst::Model& CRZFXAmpIsleModernVst::description() noexcept
{
    return kModel;
}
