/*
 * Defines a drive pedal purely as data for the shared engine: the table sets controls and filter
 * defaults, the voicing sets the drive curve, gains and clean mix.
 */
#include "effects/pedal/CNQFXPdlDriveTubeOdVst.h"

// DRIVE has to stay at 91 steps because applyDriveCurve hard-codes that count. ToneGain -190 is a
// shelf of -19 dB, heard more as TONE goes down, since its weight is 1 minus TONE squared.
const ParameterRecord CNQFXPdlDriveTubeOdVst::kParameters[kNumParameters] = {
    {0, "DRIVE", "", 91, 1.0f, 0.0f, 90.0f, 21.0f, 1, 0, 0},
    {0, "LEVEL", "", 101, 1.0f, 0.0f, 100.0f, 79.0f, 1, 0, 0},
    {0, "TONE", "", 91, 1.0f, 0.0f, 90.0f, 71.0f, 1, 0, 0},
    {8, "HpfFc", "Hz", 3991, 1.0f, 10.0f, 4000.0f, 470.0f, 0, 0, 0},
    {8, "PreEqFc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 1680.0f, 0, 0, 0},
    {13, "PreEqGain", "dB", 661, 1.0f, -480.0f, 180.0f, 80.0f, 0, 0, 0},
    {0, "PreEqQ", "", 98, 1.0f, 3.0f, 100.0f, 7.0f, 0, 0, 0},
    {8, "PstEq1Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 1000.0f, 0, 0, 0},
    {13, "PstEq1Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 0.0f, 0, 0, 0},
    {0, "PstEq1Q", "", 98, 1.0f, 3.0f, 100.0f, 3.0f, 0, 0, 0},
    {8, "PstEq2Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 3706.0f, 0, 0, 0},
    {13, "PstEq2Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 0.0f, 0, 0, 0},
    {0, "PstEq2Q", "", 98, 1.0f, 3.0f, 100.0f, 9.0f, 0, 0, 0},
    {8, "PstEq3Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 6621.0f, 0, 0, 0},
    {13, "PstEq3Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 0.0f, 0, 0, 0},
    {0, "PstEq3Q", "", 98, 1.0f, 3.0f, 100.0f, 3.0f, 0, 0, 0},
    {8, "ToneFc", "Hz", 15901, 1.0f, 100.0f, 16000.0f, 3111.0f, 0, 0, 0},
    {13, "ToneGain", "dB", 881, 1.0f, -640.0f, 240.0f, -190.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlDriveTubeOdVst::kIdentity = {
    "TUBE OD",          "TUBE OD",   makeFourCC ('P', 'D', 'T', 'O'), 1, kParameters, kNumParameters,
    kNumUserParameters, kModuleCode,
};

// With the linear flag false the drive is squared, so a normalized 0.5 counts as 0.25 above the
// 0.2 floor. The base keeps a reference to this object, so it needs static lifetime.
const CNQFXPdlDriveVst::Voicing CNQFXPdlDriveTubeOdVst::kVoicing = {0.2f,          false,        2,
                                                                    0.0833435133f, 0.187500015f, nullptr};

CNQFXPdlDriveTubeOdVst::CNQFXPdlDriveTubeOdVst (audioMasterCallback audioMaster)
    : CNQFXPdlDriveVst (audioMaster, kIdentity, kVoicing)
{
    // Belongs in the body: the base constructor must first create the state that these values are
    // written to.
    applyDefaults (kDrive, kToneGain);
}
