/*
 * Supplies one pedal's constants to the shared drive engine: a parameter table, an identity
 * pointing to it and a voicing, with the audio work left to the base class's processBlock.
 */
#include "effects/pedal/CNQFXPdlDriveSuperOdVst.h"

// Rows follow the Parameter enum, which applyValue uses as the index. Gains and Qs are in tenths:
// PreEqGain 100 means 10 dB, PreEqQ 5 means 0.5.
const ParameterRecord CNQFXPdlDriveSuperOdVst::kParameters[kNumParameters] = {
    {0, "DRIVE", "", 91, 1.0f, 0.0f, 90.0f, 8.0f, 1, 0, 0},
    {0, "LEVEL", "", 101, 1.0f, 0.0f, 100.0f, 91.0f, 1, 0, 0},
    {0, "TONE", "", 91, 1.0f, 0.0f, 90.0f, 73.0f, 1, 0, 0},
    {8, "HpfFc", "Hz", 3991, 1.0f, 10.0f, 4000.0f, 320.0f, 0, 0, 0},
    {8, "PreEqFc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 1300.0f, 0, 0, 0},
    {13, "PreEqGain", "dB", 661, 1.0f, -480.0f, 180.0f, 100.0f, 0, 0, 0},
    {0, "PreEqQ", "", 98, 1.0f, 3.0f, 100.0f, 5.0f, 0, 0, 0},
    {8, "PstEq1Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 750.0f, 0, 0, 0},
    {13, "PstEq1Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 0.0f, 0, 0, 0},
    {0, "PstEq1Q", "", 98, 1.0f, 3.0f, 100.0f, 7.0f, 0, 0, 0},
    {8, "PstEq2Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 1300.0f, 0, 0, 0},
    {13, "PstEq2Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 0.0f, 0, 0, 0},
    {0, "PstEq2Q", "", 98, 1.0f, 3.0f, 100.0f, 5.0f, 0, 0, 0},
    {8, "PstEq3Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 5242.0f, 0, 0, 0},
    {13, "PstEq3Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 5.0f, 0, 0, 0},
    {0, "PstEq3Q", "", 98, 1.0f, 3.0f, 100.0f, 9.0f, 0, 0, 0},
    {8, "ToneFc", "Hz", 15901, 1.0f, 100.0f, 16000.0f, 4195.0f, 0, 0, 0},
    {13, "ToneGain", "dB", 881, 1.0f, -640.0f, 240.0f, -170.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlDriveSuperOdVst::kIdentity = {
    "SUPER OD",         "SUPER OD",  makeFourCC ('P', 'D', 'S', 'O'), 1, kParameters, kNumParameters,
    kNumUserParameters, kModuleCode,
};

const CNQFXPdlDriveVst::Voicing CNQFXPdlDriveSuperOdVst::kVoicing = {0.073f,        true,         2,
                                                                     0.0833435133f, 0.136352554f, nullptr};

CNQFXPdlDriveSuperOdVst::CNQFXPdlDriveSuperOdVst (audioMasterCallback audioMaster)
    : CNQFXPdlDriveVst (audioMaster, kIdentity, kVoicing)
{
    // Covers all 18 rows, whereas loadDefaults starts at kHpfFc and keeps the three user controls'
    // targets.
    applyDefaults (kDrive, kToneGain);
}
