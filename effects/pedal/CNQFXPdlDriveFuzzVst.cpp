/*
 * Configures the drive base class as the FUZZ pedal through constant tables alone. The constructor
 * passes identity and voicing to the base and then applies the defaults from the first row to the
 * last.
 */
#include "effects/pedal/CNQFXPdlDriveFuzzVst.h"

// HpfFc defaults to 10, the bottom of its range, and PreEqGain to a negative value, a cut ahead of
// the clipping. Defaults must lie on a step: 2885 is step 2785 of PreEqFc, counted from 100 in
// ones.
const ParameterRecord CNQFXPdlDriveFuzzVst::kParameters[kNumParameters] = {
    {0, "DRIVE", "", 91, 1.0f, 0.0f, 90.0f, 40.0f, 1, 0, 0},
    {0, "LEVEL", "", 101, 1.0f, 0.0f, 100.0f, 69.0f, 1, 0, 0},
    {0, "TONE", "", 91, 1.0f, 0.0f, 90.0f, 72.0f, 1, 0, 0},
    {8, "HpfFc", "Hz", 3991, 1.0f, 10.0f, 4000.0f, 10.0f, 0, 0, 0},
    {8, "PreEqFc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 2885.0f, 0, 0, 0},
    {13, "PreEqGain", "dB", 661, 1.0f, -480.0f, 180.0f, -240.0f, 0, 0, 0},
    {0, "PreEqQ", "", 98, 1.0f, 3.0f, 100.0f, 24.0f, 0, 0, 0},
    {8, "PstEq1Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 110.0f, 0, 0, 0},
    {13, "PstEq1Gain", "dB", 361, 1.0f, -180.0f, 180.0f, -80.0f, 0, 0, 0},
    {0, "PstEq1Q", "", 98, 1.0f, 3.0f, 100.0f, 19.0f, 0, 0, 0},
    {8, "PstEq2Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 190.0f, 0, 0, 0},
    {13, "PstEq2Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 40.0f, 0, 0, 0},
    {0, "PstEq2Q", "", 98, 1.0f, 3.0f, 100.0f, 12.0f, 0, 0, 0},
    {8, "PstEq3Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 6515.0f, 0, 0, 0},
    {13, "PstEq3Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 50.0f, 0, 0, 0},
    {0, "PstEq3Q", "", 98, 1.0f, 3.0f, 100.0f, 3.0f, 0, 0, 0},
    {8, "ToneFc", "Hz", 15901, 1.0f, 100.0f, 16000.0f, 3232.0f, 0, 0, 0},
    {13, "ToneGain", "dB", 881, 1.0f, -640.0f, 240.0f, -120.0f, 0, 0, 0},
};

// The four-character code differs from those of the other drives; a duplicate would leave two
// pedals indistinguishable by it.
const CNQFXPdlBaseVst::Identity CNQFXPdlDriveFuzzVst::kIdentity = {
    "FUZZ", "FUZZ", makeFourCC ('P', 'D', 'F', 'Z'), 1, kParameters, kNumParameters, kNumUserParameters, kModuleCode,
};

// Read by the base class during construction, so it is a static constant and not a member of the
// object being built.
const CNQFXPdlDriveVst::Voicing CNQFXPdlDriveFuzzVst::kVoicing = {0.1f, false, 4, 0.0470275953f, 0.0f, nullptr};

CNQFXPdlDriveFuzzVst::CNQFXPdlDriveFuzzVst (audioMasterCallback audioMaster)
    : CNQFXPdlDriveVst (audioMaster, kIdentity, kVoicing)
{
    applyDefaults (kDrive, kToneGain);
}
