/*
 * Checks the mixers through their parameter indexes, texts, gain records, meters and rendered
 * audio. Parameters come four to a row (volume, pan, mute, REC), with the channel rows first, then
 * master and OUT3/4, so 4 * row + column finds a control. Meters come two to a row, which makes
 * code 10 the first master meter of the five-channel mixer. Volume and pan gains glide towards
 * their targets, so the level checks run blocks first to let them settle.
 */
#include "effects/utility/CMixer2chVst.h"
#include "effects/utility/CMixer5chVst.h"
#include "tests/effects/utility/UnitTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
std::string display (CMixerVstBase& m, int index)
{
    char text[32] = {};
    m.getParameterDisplay (index, text);
    return text;
}
std::string name (CMixerVstBase& m, int index)
{
    char text[32] = {};
    m.getParameterName (index, text);
    return text;
}
} // namespace

TEST (CMixerVstBase, NamesCountsAndDefaults)
{
    CMixer5chVst mixer (nullptr);
    CMixer2chVst small (nullptr);
    VstInt32 count = 0;
    mixer.vendorSpecific (kSelectorCount, 0, &count, -1.0f);
    EXPECT_EQ (count, 28);
    small.vendorSpecific (kSelectorCount, 0, &count, -1.0f);
    EXPECT_EQ (count, 16);
    EXPECT_EQ (name (mixer, 0), "CH1 VOLUME");
    EXPECT_EQ (name (mixer, 21), "MASTER PAN");
    EXPECT_EQ (name (mixer, 27), "OUT3/4 REC");
    EXPECT_EQ (name (mixer, 500), "OUT3/4 REC"); // indexes are clamped
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ (display (mixer, 4 * r), "  0.0");
    EXPECT_EQ (vendorText (mixer, 0), "  0.0dB");
    EXPECT_EQ (mixer.getAeffect()->uniqueID, makeFourCC ('M', 'I', 'X', '5'));
    EXPECT_EQ (mixer.getAeffect()->numInputs, 10);
    EXPECT_EQ (mixer.getVendorVersion(), 0x50000);
}

TEST (CMixerVstBase, FaderLawWorkedValues)
{
    CMixer5chVst mixer (nullptr);
    // Fader positions count in steps of 1/127, so 0.795276 and 101/127 are the same 0 dB mark. The
    // lowest position still has a gain of about -190 dB and not zero, which keeps log10 finite.
    const struct
    {
        float value;
        const char* text;
        float gainDb;
    } rows[] = { { 0.0f, "-oo  ", -190.0f }, { 1.0f, "  6.0", 6.0f }, { 0.5f, "- 8.5", -8.5f }, { 0.795276f, "  0.0", 0.0f },
                 { 101.0f / 127.0f, "  0.0", 0.0f }, { 57.0f / 127.0f, "-10.0", -10.0f }, { 35.0f / 127.0f, "-20.0", -20.0f } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        mixer.setParameter (0, row.value);
        EXPECT_EQ (display (mixer, 0), row.text);
        // The text shows one decimal, so the true gain may differ from it by half a tenth; 0.051
        // allows that and a little rounding.
        EXPECT_NEAR (20.0 * std::log10 (mixer.getRecord (0).volumeGain), row.gainDb, 0.051);
    }
    // Table entries land on the tenth of a dB.
    for (int i = 1; i < 127; ++i)
    {
        mixer.setParameter (0, i / 127.0f);
        const double db = 20.0 * std::log10 (mixer.getRecord (0).volumeGain);
        EXPECT_NEAR (db * 10.0, std::round (db * 10.0), 1e-3) << i;
    }
}

TEST (CMixerVstBase, PanLawSwitchesAndTexts)
{
    CMixer5chVst mixer (nullptr);
    vendorSetValue (mixer, 1, 64.0f);
    EXPECT_EQ (display (mixer, 1), "CENTER");
    EXPECT_EQ (mixer.getRecord (0).panGainLeft, 1.0f);
    EXPECT_EQ (mixer.getRecord (0).panGainRight, 1.0f);
    mixer.setParameter (1, 0.0f);
    EXPECT_EQ (display (mixer, 1), "LEFT");
    EXPECT_EQ (mixer.getRecord (0).panGainRight, CMixerVstBase::kGainFloor);
    // Pan positions run from 0 to 126 with the centre at 63, so 62 / 126 is one step to the left.
    mixer.setParameter (1, 62.0f / 126.0f);
    EXPECT_EQ (display (mixer, 1), "L01");
    mixer.setParameter (1, 1.0f);
    EXPECT_EQ (display (mixer, 1), "RIGHT");
    // The right gain climbs to 1 at position 63 and is still 1 at 126, and the left gain mirrors
    // it: right at 10 equals left at 116, both 0.10. Both sides are therefore at full gain in the
    // centre.
    const struct
    {
        int p;
        float r;
    } law[] = { { 0, 0.0f }, { 10, 0.10f }, { 14, 0.16f }, { 18, 0.22f }, { 51, 0.88f }, { 57, 0.94f }, { 63, 1.0f }, { 126, 1.0f } };
    for (const auto& row : law)
    {
        EXPECT_NEAR (CMixerVstBase::panGainRightAt (row.p), row.r, 1e-6f) << row.p;
        EXPECT_EQ (CMixerVstBase::panGainLeftAt (126 - row.p), CMixerVstBase::panGainRightAt (row.p));
    }
    // The mute switch reads the other way round from REC: here a value below 0.5 is ON, while 0 is
    // OFF for REC in the next column.
    mixer.setParameter (2, 0.49f);
    EXPECT_EQ (display (mixer, 2), "ON");
    mixer.setParameter (2, 0.5f);
    EXPECT_EQ (display (mixer, 2), "OFF");
    mixer.setParameter (3, 0.0f);
    EXPECT_EQ (display (mixer, 3), "OFF");

    mixer.setSampleRate (48000.0f);
    // At 48000 Hz, 2400 frames are 50 ms and 1920 frames are 40 ms. Raised to those powers the
    // coefficients give 2^-23 and 2^-10, so both have to follow a change of sample rate.
    EXPECT_NEAR (mixer.getRecord (0).volumeCoefficient, std::pow (2.0, -23.0 / 2400.0), 1e-7);
    EXPECT_NEAR (mixer.getRecord (0).panCoefficient, std::pow (2.0, -10.0 / 1920.0), 1e-7);
}

TEST (CMixerVstBase, BusesRecordingAndMeters)
{
    CMixer5chVst mixer (nullptr);
    BlockRunner runner (10, 4, 256);
    auto twoChannels = [] (int c, long) { return c < 4 ? 0.8f : 0.0f; };
    for (long s = 0; s < 44100; s += 256)
        runner.run (mixer, twoChannels, s); // let the smoothers settle
    float peak = 0.0f;
    mixer.vendorSpecific (kSelectorMeterValue, 0, &peak, -1.0f); // drop the settling peaks
    mixer.vendorSpecific (kSelectorMeterValue, 10, &peak, -1.0f);
    const auto& out = runner.run (mixer, twoChannels, 0);
    // Two channels at 0.8 add up to 1.6, so exactly 1.0 shows the output limit at work; the master
    // meter reads the level after it.
    EXPECT_EQ (out[0][100], 1.0f);
    EXPECT_EQ (out[1][100], 1.0f);
    float ch1 = 0.0f, masterPeak = 0.0f, again = 0.0f;
    mixer.vendorSpecific (kSelectorMeterValue, 0, &ch1, -1.0f);
    mixer.vendorSpecific (kSelectorMeterValue, 10, &masterPeak, -1.0f);
    mixer.vendorSpecific (kSelectorMeterValue, 0, &again, -1.0f);
    EXPECT_NEAR (ch1, 0.8f, 1e-5f);
    EXPECT_EQ (masterPeak, 1.0f);
    EXPECT_EQ (again, ch1); // no block in between: the same held peak

    // CH2 off the recording bus; MASTER muted: OUT3/4 still carries CH1.
    mixer.setParameter (7, 0.0f);
    mixer.setParameter (22, 0.0f);
    // By frame 10 both switches have acted in full: the master is exactly zero and CH2's share is
    // gone from the recording bus.
    const auto& muted = runner.run (mixer, twoChannels, 0);
    EXPECT_EQ (muted[0][10], 0.0f);
    // The float smoothers settle a few 1e-5 short of their target.
    EXPECT_NEAR (muted[2][10], 0.8f, 1e-4f);

    CMixer2chVst small (nullptr);
    BlockRunner noBus (4, 2, 64);
    // OUT3/4 is passed as null pointers, as if the host had not connected it. Processing must cope
    // with that, and busPeak starts at 1 so that the 0 read back proves the meter was written.
    float* outs[4] = { noBus.out[0].data(), noBus.out[1].data(), nullptr, nullptr };
    for (int c = 0; c < 4; ++c)
        std::fill (noBus.in[static_cast<std::size_t> (c)].begin(), noBus.in[static_cast<std::size_t> (c)].end(), 0.5f);
    small.processReplacing (noBus.inPtr.data(), outs, 64);
    float busPeak = 1.0f;
    small.vendorSpecific (kSelectorMeterValue, 2 * 3, &busPeak, -1.0f);
    EXPECT_EQ (busPeak, 0.0f);
}

// How the host cuts the stream into blocks never changes a sample or a meter, also while the gains
// glide after a fader, pan, mute or REC change: the mix runs in chunks with a four-frame body and a tail.
TEST (CMixerVstBase, BlockSizesDoNotChangeTheMix)
{
    constexpr int total = 3000;
    auto render = [] (const std::vector<int>& blocks) {
        CMixer5chVst mixer (nullptr);
        mixer.setSampleRate (44100.0f);
        std::vector<std::vector<float>> in (10, std::vector<float> (total)), out (4, std::vector<float> (total));
        for (int c = 0; c < 10; ++c)
            for (int i = 0; i < total; ++i)
                in[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] = 0.9f * std::sin (0.01f * static_cast<float> ((c + 1) * i));
        std::vector<float> meters;
        int done = 0;
        auto play = [&] (int end) {
            for (std::size_t b = 0; done < end; ++b)
            {
                // Cutting the block at end puts the parameter changes at frame 700 for every
                // split: blocks of 256 run as 256, 256, 188, and the pattern then starts afresh.
                const int frames = std::min (blocks[b % blocks.size()], end - done);
                float* ins[10];
                float* outs[4];
                for (int c = 0; c < 10; ++c)
                    ins[c] = in[static_cast<std::size_t> (c)].data() + done;
                for (int c = 0; c < 4; ++c)
                    outs[c] = out[static_cast<std::size_t> (c)].data() + done;
                mixer.processReplacing (ins, outs, frames);
                done += frames;
            }
        };
        play (700);
        mixer.setParameter (0, 0.3f);  // CH1 VOLUME
        mixer.setParameter (5, 0.1f);  // CH2 PAN
        mixer.setParameter (11, 0.0f); // CH3 REC
        mixer.setParameter (21, 0.9f); // MASTER PAN
        play (total);
        for (int code = 0; code < 14; ++code)
        {
            float v = 0.0f;
            mixer.getMeterValue (code, &v);
            meters.push_back (v);
        }
        // The meters ride along as a fifth vector, so one exact comparison covers samples and
        // meters.
        out.push_back (meters);
        return out;
    };
    const auto whole = render ({ total });
    // Single frames never fill a four-frame group, while 67 and 129 leave remainders of 3 and 1.
    for (const auto& split : { std::vector<int> { 1 }, std::vector<int> { 3, 64, 5 }, std::vector<int> { 256 }, std::vector<int> { 67, 129 } })
        EXPECT_EQ (render (split), whole) << split.front();
}
