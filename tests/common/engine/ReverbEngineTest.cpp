/*
 * Checks the engine's path to the real reverb and echo units by their sample output. One test
 * loads a voicing through the engine and compares the sound with that of a unit set directly; the
 * other sends an impulse through stage 5 and measures when the echo starts. Both feed fixed input
 * in blocks of 256 frames, so their results repeat from run to run.
 */
#include "ProgramTestSupport.h"

#include "common/library/CPKXml.h"
#include "effects/reverb/CNQFXRvbCalyxRoomVst.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace programtest;

// The real reverb and echo units as the engine drives them: a voicing file reaching HD-ROOM, and the
// microphone's echo at processing stage 5.
namespace
{
class ReverbEngineFixture : public ProgramFixture
{
protected:
    // Runs before the engine is built, so the constructor finds Send 50, which the echo test reads
    // back. The release hands the element over to the preferences.
    void prepareDocument() override
    {
        auto e = juce::parseXML (R"(<VocalEcho><Settings Send="50"/></VocalEcho>)");
        prefs->setSectionElement (e.release());
    }

    static std::vector<float> noise (int frames, std::uint32_t seed)
    {
        std::vector<float> x (static_cast<std::size_t> (frames));
        for (float& v : x)
        {
            // The unsigned arithmetic wraps at 32 bits, so a given seed always yields the same
            // sequence. The upper 24 bits are mapped to -1 up to just under 1 and scaled by 0.3;
            // an upper part of 8388608 gives 0.
            seed = seed * 1664525u + 1013904223u;
            v = 0.3f * static_cast<float> (static_cast<double> (seed >> 8) / 8388608.0 - 1.0);
        }
        return x;
    }

    // Runs a stereo unit over the same input in 256-frame blocks; returns the left output.
    static std::vector<float> runUnit (AudioEffectX& unit, const std::vector<float>& in)
    {
        // The input must hold a whole number of blocks, since each pass copies 256 frames: the
        // 44032 used below are 172 blocks.
        std::vector<float> l (256), r (256), out (in.size()), o2 (256);
        for (std::size_t at = 0; at < in.size(); at += 256)
        {
            std::copy_n (in.begin() + static_cast<long> (at), 256, l.begin());
            std::copy_n (in.begin() + static_cast<long> (at), 256, r.begin());
            float* ins[2] = {l.data(), r.data()};
            float* outs[2] = {out.data() + at, o2.data()};
            unit.processReplacing (ins, outs, 256);
        }
        return out;
    }
};
} // namespace

TEST_F (ReverbEngineFixture, VoicingLoadedWhileHdRoomPlaysSoundsAsItsValuesSetDirectly)
{
    state().modules[8].model = 12;
    engine->reapplyGuitarProgramState();
    auto* unit = engine->modelUnit (8, 12);
    ASSERT_NE (unit, nullptr);

    const double values[22] = {60, 200, 80, 30, -20, 70, 90, 1, 120, 15, 40, 0, 200, 10, 0, 50, 60, 40, 55, 80, 30, 20};
    auto e = std::make_unique<juce::XmlElement> ("Calyx");
    e->setAttribute ("ReverbName", "Bright Room");
    for (int i = 0; i < 22; ++i)
    {
        e->setAttribute ("Name" + juce::String (i), "P" + juce::String (i));
        e->setAttribute ("Value" + juce::String (i), CPKXml::formatReal (values[i]));
        e->setAttribute ("Usable" + juce::String (i), 1);
    }
    ASSERT_TRUE (engine->loadCalyxVoicingXml (e.get()));

    CNQFXRvbCalyxRoomVst direct (nullptr);
    for (int i = 0; i < 22; ++i)
    {
        float v = static_cast<float> (values[i]);
        direct.vendorSpecific (kSelectorSetValue, i, &v, 0.0f);
    }
    const auto in = noise (44032, 7u);
    const auto a = runUnit (*unit, in);
    const auto b = runUnit (direct, in);
    ASSERT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));
    double energy = 0.0;
    // Two dry outputs would be identical too, so this sums the squares of what the unit added to
    // the input, leaving out the first 8192 samples, to prove that the reverb really sounded.
    for (std::size_t n = 8192; n < a.size(); ++n)
        energy += (a[n] - in[n]) * (a[n] - in[n]);
    EXPECT_GT (energy, 1.0);
}

TEST_F (ReverbEngineFixture, StageFiveEchoesTheMicrophoneWithTheStoredSend)
{
    EXPECT_EQ (engine->getParameterValue (CPKEffectTables::kindEcho, 0, -1), 50.0f);
    std::vector<float> mic (8192), left (8192), right (8192);
    // A second of silence first lets the echo's smoothers settle; then an impulse on the microphone.
    for (int block = 0; block < 173; ++block)
    {
        // 173 blocks are 44288 frames, just over a second at 44.1 kHz.
        std::fill (mic.begin(), mic.begin() + 256, 0.0f);
        float* ins[2] = {mic.data(), mic.data()};
        float* outs[2] = {left.data(), right.data()};
        engine->processStage (5, ins, outs, 256);
    }
    std::fill (mic.begin(), mic.end(), 0.0f);
    mic[0] = 1.0f;
    for (int at = 0; at < 8192; at += 256)
    {
        float* ins[2] = {mic.data() + at, mic.data() + at};
        float* outs[2] = {left.data() + at, right.data() + at};
        engine->processStage (5, ins, outs, 256);
    }
    EXPECT_EQ (left[0], 1.0f);
    int onset = -1;
    // The search starts at 1 to skip the dry impulse and compares with exactly zero, so both
    // channels must be fully silent until the echo arrives: 1323 + 5 = 1328.
    for (int n = 1; n < 8192 && onset < 0; ++n)
        if (left[static_cast<std::size_t> (n)] != 0.0f || right[static_cast<std::size_t> (n)] != 0.0f)
            onset = n;
    EXPECT_EQ (onset, 1328); // 30 ms of pre-delay (1323 samples) and the network's five registers
}
