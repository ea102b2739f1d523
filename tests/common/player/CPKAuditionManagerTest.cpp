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
