#pragma once

#include <cstdint>

// Our own declarations of the plug-in record every effect unit carries and the host callback it
// talks through. Units are only ever hosted by our own effect engine, so only the members and
// opcodes our code uses are declared; the numbers of the host opcodes follow what the engine expects.

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t;

struct AEffect;

// The host callback: (effect, opcode, index, value, ptr, opt) -> host's answer.
using audioMasterCallback = VstIntPtr (*) (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt);

// Opcodes a unit may send to its host.
enum AudioMasterOpcode : VstInt32
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterProcessEvents = 8, // ptr is a VstEvents list; the engine watches it for the start note
};

// Opcodes the host may send to a unit through its dispatcher.
enum EffectOpcode : VstInt32
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12, // value 0: suspend, otherwise resume
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
};

enum EffectFlags : VstInt32
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
};

// Four characters packed into 32 bits, the first in the most significant byte ('HPFT', 'MIX2').
constexpr VstInt32 makeFourCC (char a, char b, char c, char d) noexcept
{
    return static_cast<VstInt32> ((static_cast<std::uint32_t> (static_cast<unsigned char> (a)) << 24)
                                  | (static_cast<std::uint32_t> (static_cast<unsigned char> (b)) << 16)
                                  | (static_cast<std::uint32_t> (static_cast<unsigned char> (c)) << 8)
                                  | static_cast<std::uint32_t> (static_cast<unsigned char> (d)));
}

constexpr VstInt32 kEffectMagic = makeFourCC ('V', 's', 't', 'P');

// The plug-in record: the host holds this handle; `object` points back to the unit object.
struct AEffect
{
    using DispatcherProc = VstIntPtr (*) (AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt);
    using ProcessProc = void (*) (AEffect*, float** inputs, float** outputs, VstInt32 frames);
    using SetParameterProc = void (*) (AEffect*, VstInt32 index, float value);
    using GetParameterProc = float (*) (AEffect*, VstInt32 index);

    VstInt32 magic = kEffectMagic;
    DispatcherProc dispatcher = nullptr;
    SetParameterProc setParameter = nullptr;
    GetParameterProc getParameter = nullptr;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    VstInt32 numInputs = 1;
    VstInt32 numOutputs = 2;
    VstInt32 flags = 0;
    VstInt32 initialDelay = 0;
    void* object = nullptr; // the AudioEffect that owns this record
    void* user = nullptr;
    VstInt32 uniqueID = 0;
    VstInt32 version = 1;
    ProcessProc processReplacing = nullptr;
};
