/*
 * Supplies the ATELIER pedal's parameter table, identity and voicing to the drive base class,
 * which does the processing. The constructor hands over the two constant records and then applies
 * the defaults of the whole table.
 */
#include "effects/pedal/CNQFXPdlDriveAtelierVst.h"

// Rows are addressed by parameter index, so their order is fixed. Each step count has to match its
// range: HpfFc from 10 to 4000 in ones makes 3991, ToneGain from -640 to 240 makes 881.
const ParameterRecord CNQFXPdlDriveAtelierVst::kParameters[kNumParameters] = {
    {0, "DRIVE", "", 91, 1.0f, 0.0f, 90.0f, 35.0f, 1, 0, 0},
    {0, "LEVEL", "", 101, 1.0f, 0.0f, 100.0f, 38.0f, 1, 0, 0},
    {0, "TONE", "", 91, 1.0f, 0.0f, 90.0f, 69.0f, 1, 0, 0},
    {8, "HpfFc", "Hz", 3991, 1.0f, 10.0f, 4000.0f, 430.0f, 0, 0, 0},
    {8, "PreEqFc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 750.0f, 0, 0, 0},
    {13, "PreEqGain", "dB", 661, 1.0f, -480.0f, 180.0f, 150.0f, 0, 0, 0},
    {0, "PreEqQ", "", 98, 1.0f, 3.0f, 100.0f, 7.0f, 0, 0, 0},
    {8, "PstEq1Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 100.0f, 0, 0, 0},
    {13, "PstEq1Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 70.0f, 0, 0, 0},
    {0, "PstEq1Q", "", 98, 1.0f, 3.0f, 100.0f, 10.0f, 0, 0, 0},
    {8, "PstEq2Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 9295.0f, 0, 0, 0},
    {13, "PstEq2Gain", "dB", 361, 1.0f, -180.0f, 180.0f, -170.0f, 0, 0, 0},
    {0, "PstEq2Q", "", 98, 1.0f, 3.0f, 100.0f, 18.0f, 0, 0, 0},
    {8, "PstEq3Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 3652.0f, 0, 0, 0},
    {13, "PstEq3Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 100.0f, 0, 0, 0},
    {0, "PstEq3Q", "", 98, 1.0f, 3.0f, 100.0f, 3.0f, 0, 0, 0},
    {8, "ToneFc", "Hz", 15901, 1.0f, 100.0f, 16000.0f, 10000.0f, 0, 0, 0},
    {13, "ToneGain", "dB", 881, 1.0f, -640.0f, 240.0f, -300.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlDriveAtelierVst::kIdentity = {
    "ATELIER",          "ATELIER",   makeFourCC ('P', 'D', 'A', 'T'), 1, kParameters, kNumParameters,
    kNumUserParameters, kModuleCode,
};

// Initialised by position, so a field added to or moved in Voicing shifts these values silently.
// The null pointer at the end is where OCTAFUZZ passes its filter coefficients.
const CNQFXPdlDriveVst::Voicing CNQFXPdlDriveAtelierVst::kVoicing = {0.09f, false, 1, 0.166656509f, 0.0f, nullptr};

CNQFXPdlDriveAtelierVst::CNQFXPdlDriveAtelierVst (audioMasterCallback audioMaster)
    : CNQFXPdlDriveVst (audioMaster, kIdentity, kVoicing)
{
    // Names the first and last rows, so a row added after ToneGain would fall outside this range.
    applyDefaults (kDrive, kToneGain);
}
