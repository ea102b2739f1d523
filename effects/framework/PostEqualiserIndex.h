#pragma once

#include "platform/vst/AudioEffectX.h"

// The parameter indices of the three peaking post equalisers that amplifier, cabinet and drive
// units end their chains with: from index `First` on, each band's frequency, gain and Q. A unit
// derives from it and goes on numbering its own parameters from kAfterPostEqualisers.
template <VstInt32 First> struct PostEqualiserIndex
{
    enum : VstInt32
    {
        kPstEq1Fc = First,
        kPstEq1Gain,
        kPstEq1Q,
        kPstEq2Fc,
        kPstEq2Gain,
        kPstEq2Q,
        kPstEq3Fc,
        kPstEq3Gain,
        kPstEq3Q,
        kAfterPostEqualisers
    };
};
