#include "effects/amp/CRZFXAmpIsle80SVst.h"

namespace
{
// Voicing: TONE POSITION, HPF, GainShift, BriteCap, PreEq1 Fc/Gain/Q, PreEq2 Fc/Gain/Q, Trim,
// PstLowEq Fc/Gain/Q, PstEq1 Fc/Gain/Q, PstEq2 Fc/Gain/Q, PstEq3 Fc/Gain/Q.
const CRZFXAmpVst::Model kModel {
    "RZ ISLE 80S",
    {1.0f, 290.0f, 3.0f, 7.0f, 844.0f, 0.0f, 2.6f, 5631.0f, 0.0f, 4.6f, -5.0f, 100.0f, 0.0f, 1.7f, 770.0f, 1.7f, 1.0f, 2778.0f, 1.6f, 0.7f, 7650.0f, 5.7f, 1.4f},
    compactamp::kIsle80STables,
    false,
    false,
    {22e-9f, 22e-9f, 33e3f, 1e6f, 0.0f, 33e3f, 470e-12f, 200e3f, 25e3f, 1e6f, 250e3f},
};
} // namespace

CRZFXAmpIsle80SVst::CRZFXAmpIsle80SVst (audioMasterCallback audioMaster) : CRZFXAmpVst (audioMaster, kModel) {}

const CRZFXAmpVst::Model& CRZFXAmpIsle80SVst::description() noexcept
{
    return kModel;
}
