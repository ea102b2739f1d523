/*
 * Checks the VST text helpers against exact strings, and the plug-in base classes through the C
 * record and callback that a host uses. Host requests go in through the record's dispatcher and
 * show up as counters and values on a small plug-in subclass. Requests to the host go out through
 * a callback that notes them in a global, which the event test resets before it reads it.
 */
#include "platform/vst/AudioEffectX.h"
#include "platform/vst/VstStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
struct TextCase
{
    float value;
    // Longest text without the terminator, so a buffer needs maxLen + 1 bytes.
    int maxLen;
    const char* expected;
};

// The buffer is filled with 'x' first, so a text that is not terminated right after its last
// character shows stray letters in the comparison.
std::string floatText (float v, int maxLen)
{
    char buffer[32];
    std::memset (buffer, 'x', sizeof (buffer));
    float2string (v, buffer, maxLen);
    return buffer;
}
} // namespace

TEST (VstStrings, Float2StringUsesAsManyDecimalsAsFit)
{
    // Decimals fill the room left: 5.5 in four characters gives "5.50", while 1234.7 has no room
    // for a point and rounds to "1235". A number whose whole part does not fit gives a signed
    // marker cut to the limit, never a shortened number.
    const TextCase cases[] = {
        { 120.0f, 5, "120.0" }, { 10.0f, 4, "10.0" }, { 5.5f, 4, "5.50" }, { 1234.7f, 4, "1235" },
        { -0.25f, 5, "-0.25" }, { 123456.0f, 4, "+Hug" }, { -99999.0f, 3, "-Hu" }, { 0.0f, 8, "0.000000" },
        { INFINITY, 8, "+Inf" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (floatText (c.value, c.maxLen), c.expected);
        EXPECT_LE (floatText (c.value, c.maxLen).size(), static_cast<std::size_t> (c.maxLen));
    }
    char buffer[8];
    float2string (std::nanf (""), buffer, 7);
    EXPECT_STREQ (buffer, "NaN");
}

TEST (VstStrings, DecibelAndIntegerTexts)
{
    char buffer[16];
    dB2string (1.0f, buffer, 6);
    EXPECT_STREQ (buffer, "0.0000");
    dB2string (0.5f, buffer, 5);
    EXPECT_STREQ (buffer, "-6.02");
    dB2string (0.0f, buffer, 8);
    EXPECT_STREQ (buffer, "-oo");
    int2string (42, buffer, 4);
    EXPECT_STREQ (buffer, "42");
    // Seven characters do not fit in four; a cut "-123" would read as a different number.
    int2string (-123456, buffer, 4);
    EXPECT_STREQ (buffer, "-Hug");
    vst_strncpy (buffer, "ABCDEFGHIJ", 4);
    EXPECT_STREQ (buffer, "ABCD");
    // The limit is the total length, not the number appended: "ABCD" from the copy above leaves
    // room for two more.
    vst_strncat (buffer, "XYZ", 6);
    EXPECT_STREQ (buffer, "ABCDXY");
}

namespace
{
struct HostLog
{
    int calls = 0;
    VstInt32 lastOpcode = -1;
    unsigned char bytes[3] = {};
    VstInt32 deltaFrames = 0;
};
HostLog gHost;

// Answers 1 to every request. For events it copies the bytes out of the first entry, which it
// takes to be MIDI without checking its type or the event count, so a test must send a MIDI event
// first.
VstIntPtr testHost (AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    ++gHost.calls;
    gHost.lastOpcode = opcode;
    if (opcode == audioMasterProcessEvents && ptr != nullptr)
    {
        auto* events = static_cast<VstEvents*> (ptr);
        auto* midi = reinterpret_cast<VstMidiEvent*> (events->events[0]);
        for (int i = 0; i < 3; ++i)
            gHost.bytes[i] = static_cast<unsigned char> (midi->midiData[i]);
        gHost.deltaFrames = midi->deltaFrames;
    }
    return 1;
}

class Probe : public AudioEffectX
{
public:
    explicit Probe (audioMasterCallback m) : AudioEffectX (m, 1, 3) {}
    // Forwards to the base class, which keeps the rate that getSampleRate returns.
    void setSampleRate (float r) noexcept override { AudioEffectX::setSampleRate (r); ++rateCalls; }
    void suspend() noexcept override { ++suspends; }
    void resume() noexcept override { ++resumes; }
    bool getEffectName (char* name) noexcept override
    {
        // 31 characters and the terminator fill the caller's 32-byte buffer.
        vst_strncpy (name, "PROBE", 31);
        return true;
    }
    int rateCalls = 0, suspends = 0, resumes = 0;
};
} // namespace

TEST (AudioEffect, RecordPointsBackAndDispatcherRoutesHostRequests)
{
    Probe probe (testHost);
    AEffect* e = probe.getAeffect();
    EXPECT_EQ (e->object, &probe);
    EXPECT_EQ (e->numParams, 3);
    EXPECT_EQ (probe.getSampleRate(), 44100.0f);
    EXPECT_EQ (probe.getBlockSize(), 1024);

    e->dispatcher (e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ (probe.getSampleRate(), 48000.0f);
    e->dispatcher (e, effMainsChanged, 0, 1, nullptr, 0.0f);
    e->dispatcher (e, effMainsChanged, 0, 0, nullptr, 0.0f);
    EXPECT_EQ (probe.resumes, 1);
    EXPECT_EQ (probe.suspends, 1);
    char name[32] = {};
    EXPECT_EQ (e->dispatcher (e, effGetEffectName, 0, 0, name, 0.0f), 1);
    EXPECT_STREQ (name, "PROBE");

    probe.canProcessReplacing (true);
    EXPECT_NE (e->flags & effFlagsCanReplacing, 0);
    // The first character lands in the highest byte: 'H' is 0x48 and 'T' is 0x54.
    EXPECT_EQ (makeFourCC ('H', 'P', 'F', 'T'), 0x48504654);
}

TEST (AudioEffectX, SendsEventsThroughTheProcessEventsOpcode)
{
    gHost = {};
    Probe probe (testHost);
    VstMidiEvent midi;
    midi.deltaFrames = 7;
    midi.midiData[0] = static_cast<char> (0x90);
    midi.midiData[1] = 0x5A;
    midi.midiData[2] = 0x7F;
    VstEvents events;
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*> (&midi);
    EXPECT_TRUE (probe.sendVstEventsToHost (&events));
    EXPECT_EQ (gHost.lastOpcode, audioMasterProcessEvents);
    // 0x90 is negative where char is signed; testHost's cast to unsigned char makes this
    // comparison hold.
    EXPECT_EQ (gHost.bytes[0], 0x90);
    EXPECT_EQ (gHost.bytes[1], 0x5A);
    EXPECT_EQ (gHost.deltaFrames, 7);

    // Without a host callback, sending reports failure instead of calling through null.
    Probe orphan (nullptr);
    EXPECT_FALSE (orphan.sendVstEventsToHost (&events));
}
