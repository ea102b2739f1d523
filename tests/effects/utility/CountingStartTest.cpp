/*
 * Drives the count-in unit with synthetic taps and checks the MIDI notes it sends to the host.
 * runCount feeds the taps block by block; while a block is processed the unit calls recordingHost,
 * which turns each note into an absolute frame and stores it. Notes and block start are shared
 * through globals, so runCount has to clear the one and advance the other for the frames to be
 * right.
 */
#include "effects/utility/CountingStart.h"
#include "tests/effects/utility/UnitTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Note
{
    int key;
    long frame; // absolute frame of the event (block start + deltaFrames − 1)
};
std::vector<Note> gNotes;
long gBlockStart = 0;

// Answers 1 to every opcode and reads just the first event of a call, so it expects one note per
// call.
VstIntPtr recordingHost (AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    if (opcode == audioMasterProcessEvents && ptr != nullptr)
    {
        auto* events = static_cast<VstEvents*> (ptr);
        auto* midi = reinterpret_cast<VstMidiEvent*> (events->events[0]);
        EXPECT_EQ (static_cast<unsigned char> (midi->midiData[0]), 0x90);
        EXPECT_EQ (static_cast<unsigned char> (midi->midiData[2]), 0x7F);
        EXPECT_EQ (midi->byteSize, 32);
        EXPECT_EQ (midi->noteLength, 100);
        gNotes.push_back ({ static_cast<unsigned char> (midi->midiData[1]), gBlockStart + midi->deltaFrames - 1 });
    }
    return 1;
}

// Taps: a short decaying burst every `beat` frames, silence between.
float taps (long n, long first, long beat, int count)
{
    if (n < first)
        return 0.0f;
    // With first 5000 and beat 22050, frame 27060 gives k = 1 and offset 10, so it lies ten frames
    // into the second tap. The sine makes offset 0 silent, so a tap is first heard one frame
    // later.
    const long k = (n - first) / beat;
    const long offset = (n - first) % beat;
    if (k >= count || offset >= 400)
        return 0.0f;
    return 0.6f * std::exp (-offset / 60.0f) * std::sin (offset * 0.3f);
}

std::vector<Note> runCount (CountingStart& unit, long beat, int count)
{
    // The second test counts three times on one unit, so notes of an earlier run must not linger.
    gNotes.clear();
    BlockRunner runner (1, 2, 256);
    // The global itself is the loop counter, so the callback sees the start of the block being
    // processed. Four seconds leave room after the last beat, due near frame 93200, for a surplus
    // note to show up.
    for (gBlockStart = 0; gBlockStart < 44100 * 4; gBlockStart += 256)
        runner.run (unit, [beat, count] (int, long n) { return taps (n, 5000, beat, count); }, gBlockStart);
    return gNotes;
}
} // namespace

TEST (CountingStart, FourSteadyTapsStartTheRecording)
{
    CountingStart unit (recordingHost, std::make_unique<ClickPlektra> (std::vector<std::int16_t> (50, 16000),
                                                                      std::vector<std::int16_t> (50, 8000)));
    EXPECT_EQ (unit.getAeffect()->uniqueID, makeFourCC ('Q', 'T', 'C', 'S'));
    vendorSetValue (unit, CountingStart::kTimingAdjustment, 0.0f);
    unit.resume();
    const long beat = 22050;
    const auto notes = runCount (unit, beat, 4);
    ASSERT_EQ (notes.size(), 5u);
    const int keys[] = { 0x3C, 0x14, 0x14, 0x5B, 0x5A };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (notes[static_cast<std::size_t> (i)].key, keys[i]) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (notes[static_cast<std::size_t> (i)].frame, 5000 + i * beat, 30) << i;
    // One averaged beat after the fourth tap (its countdown runs from the tap's own frame).
    EXPECT_NEAR (notes[4].frame - notes[3].frame, beat - 1, 30);
    EXPECT_EQ (unit.getDetectorState(), CountingStart::kWaiting);
}

TEST (CountingStart, TimingAdjustmentInactiveUnitAndIrregularTaps)
{
    // With empty click sounds the notes must come out all the same.
    CountingStart unit (recordingHost, std::make_unique<ClickPlektra> (std::vector<std::int16_t> {}, std::vector<std::int16_t> {}));
    vendorSetValue (unit, CountingStart::kTimingAdjustment, -145.0f);
    EXPECT_NEAR (unit.getParameter (CountingStart::kTimingAdjustment), 0.71f, 1e-6f);
    EXPECT_NEAR (vendorGetValue (unit, CountingStart::kTimingAdjustment), -145.0f, 1e-3f);
    vendorSetValue (unit, CountingStart::kCountVolume, 90.0f);
    EXPECT_NEAR (unit.getParameter (CountingStart::kCountVolume), 0.9f, 1e-6f);
    vendorSetValue (unit, CountingStart::kSense, 7.0f); // a damaged setting: held to 1
    EXPECT_EQ (unit.getParameter (CountingStart::kSense), 1.0f);
    vendorSetValue (unit, CountingStart::kSense, 0.47f);
    VstInt32 count = 0;
    unit.vendorSpecific (kSelectorCount, 1, &count, -1.0f);
    EXPECT_EQ (count, 3);

    unit.resume();
    const auto notes = runCount (unit, 22050, 4);
    ASSERT_EQ (notes.size(), 5u);
    // −145 ms takes 145 ms of frames (fs/1000 each) off the last beat.
    EXPECT_NEAR (notes[4].frame - notes[3].frame, 22050 - 1 - 6394, 30);

    unit.suspend();
    EXPECT_TRUE (runCount (unit, 22050, 4).empty()); // inactive: counts, but sends nothing
    unit.resume();
    EXPECT_EQ (runCount (unit, 22050, 2).size(), 2u); // two taps never start anything
}
