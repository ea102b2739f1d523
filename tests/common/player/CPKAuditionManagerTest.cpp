#include "common/player/CPKAuditionManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Audition : CPKAuditionManager
{
    Audition() : CPKAuditionManager ((CMBXResource::getInstance(), CMBXResource::instance()->loadXml ("Audition_Template", "xml"))) {}
    ~Audition() override { CMBXResource::releaseInstance(); }
};

std::vector<float> run (CPKAuditionManager& a, int frames, std::vector<float>* right = nullptr)
{
    std::vector<float> l (static_cast<size_t> (frames)), r (l.size());
    for (int done = 0; done < frames; done += 256)
    {
        float* ch[] = { l.data() + done, r.data() + done };
        a.processAudio (ch, std::min (256, frames - done));
    }
    if (right != nullptr)
        *right = r;
    return l;
}
} // namespace

TEST (CPKAuditionManager, TheTemplateListsTheGeneratedRiffs)
{
    Audition a;
    const auto items = a.getRiffMenuItems();
    ASSERT_EQ (4u, items.size());
    EXPECT_EQ (1, items[0].menuId);
    EXPECT_TRUE (items[0].ticked);
    EXPECT_FALSE (items[1].ticked);
    EXPECT_EQ ("Blues Shuffle in A", items[0].name);
    EXPECT_EQ (10, CPKAuditionManager::menuIdOf ("0000000A"));
    EXPECT_EQ (1, CPKAuditionManager::menuIdOf ("FFFFFFFF")) << "the absolute value of the 32-bit number";
}

// A riff is silent until started, then loops seamlessly: the frame after its last is its first,
// and its length is a whole number of beats at its tempo.
TEST (CPKAuditionManager, ARiffLoopsWholeAndStops)
{
    Audition a;
    ASSERT_TRUE (a.selectRiff (2, false, true)); // 120 bpm: 4 beats are 88200 frames
    for (float v : run (a, 1024))
        ASSERT_EQ (0.0f, v);
    a.startAudition();
    EXPECT_TRUE (a.isPlaying());
    std::vector<float> right;
    const auto out = run (a, 2 * 88200 + 1000, &right);
    float peak = 0.0f;
    for (size_t i = 0; i < 88200; ++i)
    {
        ASSERT_EQ (out[i], out[i + 88200]) << i;
        ASSERT_EQ (out[i], right[i]);
        peak = std::max (peak, std::fabs (out[i]));
    }
    EXPECT_NEAR (0.7f * 0.8f, peak, 0.01f) << "the generator's peak times the riff's level";
    EXPECT_LT (std::fabs (out[88199]), 0.01f) << "the riff's last note fades out before the loop closes";
    a.stopAudition();
    EXPECT_FALSE (a.isPlaying());
    for (float v : run (a, 512))
        ASSERT_EQ (0.0f, v);
    EXPECT_FALSE (a.selectRiff (77, true, true));
}

// At another device rate the riff keeps its tempo and pitch: one loop lasts as long in seconds, it
// still repeats exactly, and it is the 44.1 kHz riff resampled (compared with a plain interpolation
// of it). Back at 44.1 kHz the riff is its own samples again.
TEST (CPKAuditionManager, ARiffKeepsItsTempoAndPitchAtOtherDeviceRates)
{
    Audition a;
    ASSERT_TRUE (a.selectRiff (2, true, true)); // 88200 frames at 44.1 kHz
    const auto original = run (a, 88200);
    for (double rate : { 48000.0, 96000.0, 32000.0, 88200.0 })
    {
        SCOPED_TRACE (rate);
        a.setDeviceSampleRate (rate);
        a.startAudition();
        const auto period = static_cast<size_t> (std::lround (88200.0 * rate / 44100.0));
        const auto out = run (a, static_cast<int> (2 * period + 100));
        for (size_t i = 0; i < period + 100; ++i)
            ASSERT_EQ (out[i], out[i + period]) << i;
        // The riff read at the device's instants, linearly between the 44.1 kHz frames. Both sides
        // are averaged over 16 frames: the interpolation's treble loss and the converter's sub-frame
        // delay then hardly count, while a wrong speed still parts the two at once.
        std::vector<double> ref (period);
        for (size_t i = 0; i < period; ++i)
        {
            const double t = static_cast<double> (i) * 44100.0 / rate;
            const auto k = static_cast<size_t> (t);
            const double f = t - static_cast<double> (k);
            ref[i] = original[k] * (1.0 - f) + original[(k + 1) % original.size()] * f;
        }
        constexpr size_t width = 16;
        double dot = 0.0, energyOut = 0.0, energyRef = 0.0;
        for (size_t i = 0; i < period; ++i)
        {
            double r = 0.0, o = 0.0;
            for (size_t j = 0; j < width; ++j)
                r += ref[(i + j) % period], o += out[(i + j) % period];
            dot += r * o;
            energyRef += r * r;
            energyOut += o * o;
        }
        EXPECT_GT (dot / std::sqrt (energyOut * energyRef), 0.99) << "the same music at the same speed";
        EXPECT_NEAR (1.0, std::sqrt (energyOut / energyRef), 0.02) << "at the same level";
    }
    a.setDeviceSampleRate (44100.0);
    a.startAudition();
    EXPECT_EQ (original, run (a, 88200));
}
