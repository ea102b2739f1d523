/*
 * Defines the FAT DIST pedal purely as data for the drive base class: defaults, identity and
 * voicing, with no processing of its own. Construction passes the identity and voicing down, then
 * applies the defaults.
 */
#include "effects/pedal/CNQFXPdlDriveFatDistVst.h"

// Only the defaults set this table apart from ATELIER's; names, ranges and step counts agree, so
// an index means the same in both. PreEqFc and PstEq3Fc default to 15000, the top of their range,
// so neither can be raised further.
const ParameterRecord CNQFXPdlDriveFatDistVst::kParameters[kNumParameters] = {
    {0, "DRIVE", "", 91, 1.0f, 0.0f, 90.0f, 43.0f, 1, 0, 0},
    {0, "LEVEL", "", 101, 1.0f, 0.0f, 100.0f, 42.0f, 1, 0, 0},
    {0, "TONE", "", 91, 1.0f, 0.0f, 90.0f, 72.0f, 1, 0, 0},
    {8, "HpfFc", "Hz", 3991, 1.0f, 10.0f, 4000.0f, 240.0f, 0, 0, 0},
    {8, "PreEqFc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 15000.0f, 0, 0, 0},
    {13, "PreEqGain", "dB", 661, 1.0f, -480.0f, 180.0f, -110.0f, 0, 0, 0},
    {0, "PreEqQ", "", 98, 1.0f, 3.0f, 100.0f, 6.0f, 0, 0, 0},
    {8, "PstEq1Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 130.0f, 0, 0, 0},
    {13, "PstEq1Gain", "dB", 361, 1.0f, -180.0f, 180.0f, -20.0f, 0, 0, 0},
    {0, "PstEq1Q", "", 98, 1.0f, 3.0f, 100.0f, 10.0f, 0, 0, 0},
    {8, "PstEq2Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 8002.0f, 0, 0, 0},
    {13, "PstEq2Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 0.0f, 0, 0, 0},
    {0, "PstEq2Q", "", 98, 1.0f, 3.0f, 100.0f, 34.0f, 0, 0, 0},
    {8, "PstEq3Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 15000.0f, 0, 0, 0},
    {13, "PstEq3Gain", "dB", 361, 1.0f, -180.0f, 180.0f, -80.0f, 0, 0, 0},
    {0, "PstEq3Q", "", 98, 1.0f, 3.0f, 100.0f, 25.0f, 0, 0, 0},
    {8, "ToneFc", "Hz", 15901, 1.0f, 100.0f, 16000.0f, 13110.0f, 0, 0, 0},
    {13, "ToneGain", "dB", 881, 1.0f, -640.0f, 240.0f, -360.0f, 0, 0, 0},
};

// The table pointer and kNumParameters belong together: the count comes from the shared
// enumeration, which also sizes the array.
const CNQFXPdlBaseVst::Identity CNQFXPdlDriveFatDistVst::kIdentity = {
    "FAT DIST",         "FAT DIST",  makeFourCC ('P', 'D', 'F', 'D'), 1, kParameters, kNumParameters,
    kNumUserParameters, kModuleCode,
};

const CNQFXPdlDriveVst::Voicing CNQFXPdlDriveFatDistVst::kVoicing = {0.01f, false, 5, 0.106048599f, 0.0f, nullptr};

CNQFXPdlDriveFatDistVst::CNQFXPdlDriveFatDistVst (audioMasterCallback audioMaster)
    : CNQFXPdlDriveVst (audioMaster, kIdentity, kVoicing)
{
    // Runs after the base constructor has received the identity, and with it the table the
    // defaults stand in.
    applyDefaults (kDrive, kToneGain);
}
