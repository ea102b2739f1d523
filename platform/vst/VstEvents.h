#pragma once

#include "platform/vst/AEffect.h"

// Event records a unit hands its host through audioMasterProcessEvents. The host reads them during
// the call only, so a unit may keep them on its stack.

enum VstEventType : VstInt32
{
    kVstMidiType = 1,
};

struct VstEvent
{
    VstInt32 type = 0;
    VstInt32 byteSize = 0;
    VstInt32 deltaFrames = 0;
    VstInt32 flags = 0;
    char data[16] = {};
};

struct VstMidiEvent
{
    VstInt32 type = kVstMidiType;
    VstInt32 byteSize = 32; // size of this record as stored: 8 words
    VstInt32 deltaFrames = 0;
    VstInt32 flags = 0;
    VstInt32 noteLength = 0;
    VstInt32 noteOffset = 0;
    char midiData[4] = {}; // status, two data bytes, 0
    char detune = 0;
    char noteOffVelocity = 0;
    char reserved1 = 0;
    char reserved2 = 0;
};
static_assert (sizeof (VstMidiEvent) == 32);

// A list of events. The list is declared with room for two pointers, as every producer of ours
// sends at most that many at once.
struct VstEvents
{
    VstInt32 numEvents = 0;
    VstIntPtr reserved = 0;
    VstEvent* events[2] = {};
};
