#pragma once

#include "effects/framework/PostEqualiserIndex.h"

// The parameter indices both amplifier families store their programs by. Index 1 is each family's
// second gain knob (PX GAIN in the main family, VR GAIN in the compact one); the main family adds its
// four Px settings after kPowerNfb.
struct AmpParameterIndex : PostEqualiserIndex<21>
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
        kPstLowEqQ
    };
    static_assert (kPstLowEqQ + 1 == kPstEq1Fc, "the post equalisers follow");
    enum : VstInt32
    {
        kPresFc = kAfterPostEqualisers,
        kPresGain,
        kPreHpf,
        kPowerCls,
        kPowerRes,
        kPowerNfb,
        kNumSharedParameters
    };
};
