/*
 * Runs the metronome offline and checks where its clicks fall, which voice sounds and how
 * parameters read as text. Voices gives every voice its own constant level, so the level of a
 * click tells which voice played it. clickStarts then renders blocks of 256 frames and reports the
 * steps from silence to sound. Sounds must be installed or loaded before rendering, because
 * without them the unit stays silent.
 */
#include "effects/utility/CNQFXMetronomeVst.h"
#include "tests/effects/utility/UnitTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Each voice a short click whose first sample marks the voice.
struct Voices
{
    Voices()
    {
        // Voice 0 holds 1000 in all 100 samples, voice 1 holds 2000 and so on up to 8000. No
        // sample is zero, since a zero inside a click would make the next sample look like a new
        // start.
        for (int v = 0; v < 8; ++v)
            data[v].assign (100, static_cast<short> (1000 * (v + 1)));
    }
    void install (CNQFXMetronomeVst& m)
    {
        for (int v = 0; v < 8; ++v)
            m.setVoiceSample (v, data[v].data(), 100);
    }
    std::vector<short> data[8];
};

std::vector<long> clickStarts (CNQFXMetronomeVst& m, long frames, std::vector<float>* levels = nullptr)
{
    std::vector<long> starts;
    std::vector<float> out (256);
    float* op = out.data();
    float previous = 0.0f;
    for (long s = 0; s < frames; s += 256)
    {
        m.processReplacing (nullptr, &op, 256);
        for (int i = 0; i < 256; ++i)
        {
            // The last block can run past the requested length. For a minute, 2646000 frames, it
            // ends at 2646016 and would add the click due at frame 2646000; the bound on s + i
            // keeps it out.
            if (out[static_cast<std::size_t> (i)] != 0.0f && previous == 0.0f && s + i < frames)
            {
                starts.push_back (s + i);
                if (levels != nullptr)
                    levels->push_back (out[static_cast<std::size_t> (i)]);
            }
            // Kept across blocks, so a click that spans a block border counts once.
            previous = out[static_cast<std::size_t> (i)];
        }
    }
    return starts;
}
} // namespace

TEST (CNQFXMetronomeVst, ClicksLandOnTheTempoGridForAMinute)
{
    CNQFXMetronomeVst m (nullptr);
    Voices voices;
    voices.install (m);
    vendorSetValue (m, CNQFXMetronomeVst::kStartSwitch, 1.0f);
    std::vector<float> levels;
    const auto starts = clickStarts (m, 60L * 44100, &levels);
    ASSERT_EQ (starts.size(), 120u);
    for (std::size_t k = 0; k < starts.size(); ++k)
    {
        ASSERT_EQ (starts[k], static_cast<long> (k) * 22050) << k;
        // Beat 1 of each 4/4 bar takes the accent voice (voice 0), the others voice 1.
        EXPECT_FLOAT_EQ (levels[k], (k % 4 == 0 ? 1000.0f : 2000.0f) / 32768.0f) << k;
    }
}

TEST (CNQFXMetronomeVst, RhythmsBeatsAndTexts)
{
    CNQFXMetronomeVst m (nullptr);
    EXPECT_EQ (vendorText (m, CNQFXMetronomeVst::kTempo), "120.0");
    EXPECT_EQ (vendorText (m, CNQFXMetronomeVst::kOutputLevel), "10.0");
    EXPECT_EQ (vendorText (m, CNQFXMetronomeVst::kStartSwitch), "OFF");
    // Voice names are padded with spaces to 14 characters and the parameter name below to 16; the
    // padding is part of the expected text.
    EXPECT_EQ (vendorText (m, CNQFXMetronomeVst::kAccentInst), "CLICK ACC     ");
    EXPECT_EQ (vendorText (m, CNQFXMetronomeVst::kRhythm1Inst), "CLICK         ");
    char name[32];
    m.getParameterName (CNQFXMetronomeVst::kAccentLevel, name);
    EXPECT_STREQ (name, "Accent Level    ");
    for (float beat = 0; beat <= 9; ++beat)
    {
        vendorSetValue (m, CNQFXMetronomeVst::kBeat, beat);
        EXPECT_EQ (vendorGetValue (m, CNQFXMetronomeVst::kBeat), beat);
        EXPECT_EQ (vendorText (m, CNQFXMetronomeVst::kBeat), std::to_string (static_cast<int> (beat)));
    }
    vendorSetValue (m, CNQFXMetronomeVst::kRhythm, 3.0f);
    EXPECT_EQ (vendorText (m, CNQFXMetronomeVst::kRhythm), "1/8T MidBeatOmitted");
    // A stored instrument of 12 is held to the last voice instead of reading past the table.
    vendorSetValue (m, CNQFXMetronomeVst::kAccentInst, 12.0f);
    EXPECT_EQ (vendorText (m, CNQFXMetronomeVst::kAccentInst), "HI-HAT        ");

    // Triplets with the middle step omitted: two clicks per beat at steps 0 and 2.
    CNQFXMetronomeVst t (nullptr);
    Voices voices;
    voices.install (t);
    vendorSetValue (t, CNQFXMetronomeVst::kBeat, 0.0f);
    vendorSetValue (t, CNQFXMetronomeVst::kRhythm, 3.0f);
    vendorSetValue (t, CNQFXMetronomeVst::kStartSwitch, 1.0f);
    // A beat of 22050 frames splits into steps of 7350, so step 2 falls on 14700. Two beats give
    // clicks at 0, 14700, 22050 and 36750.
    const auto starts = clickStarts (t, 44100);
    ASSERT_EQ (starts.size(), 4u);
    EXPECT_EQ (starts[0], 0);
    EXPECT_EQ (starts[1], 14700);
    EXPECT_EQ (starts[2], 22050);
}

TEST (CNQFXMetronomeVst, SilentWithoutVoicesAndEmbeddedVoicesLoad)
{
    CNQFXMetronomeVst m (nullptr);
    vendorSetValue (m, CNQFXMetronomeVst::kStartSwitch, 1.0f);
    EXPECT_TRUE (clickStarts (m, 44100).empty());
    EXPECT_EQ (m.loadEmbeddedVoices(), 8);
    // Restarts the count so that a click falls at the start of the next block. The run above
    // stopped at frame 44288, and its next beat would come at 66150.
    vendorSetValue (m, CNQFXMetronomeVst::kStartSwitch, 0.0f);
    vendorSetValue (m, CNQFXMetronomeVst::kStartSwitch, 1.0f);
    std::vector<float> out (256);
    float* op = out.data();
    m.processReplacing (nullptr, &op, 256);
    float energy = 0.0f;
    for (float v : out)
        energy += v * v;
    EXPECT_GT (energy, 0.0f);
}
