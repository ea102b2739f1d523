#pragma once

#include "platform/vst/AudioEffectX.h"

// The parameter indices both amplifier families store their programs by. Index 1 is each family's
// second gain knob (PX GAIN in the main family, VR GAIN in the compact one); the main family adds its
// four Px settings after kPowerNfb.
struct AmpParameterIndex
{
    enum Parameter : VstInt32
    {
        kGain = 0,
        kSecondGain,
        kTreble,
        kMiddle,
        kBass,
        kOutput,
        kPresence,
        kTonePosition,
        kHpf,
        kGainShift,
        kBriteCap,
        kPreEq1Fc,
        kPreEq1Gain,
        kPreEq1Q,
        kPreEq2Fc,
        kPreEq2Gain,
        kPreEq2Q,
        kTrim,
        kPstLowEqFc,
        kPstLowEqGain,
        kPstLowEqQ,
        kPstEq1Fc,
        kPstEq1Gain,
        kPstEq1Q,
        kPstEq2Fc,
        kPstEq2Gain,
        kPstEq2Q,
        kPstEq3Fc,
        kPstEq3Gain,
        kPstEq3Q,
        kPresFc,
        kPresGain,
        kPreHpf,
        kPowerCls,
        kPowerRes,
        kPowerNfb,
        kNumSharedParameters
    };
};
