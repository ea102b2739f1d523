#include "MultitrackTestUtil.h"

#include "externals/Kelpie/library/multitrack/CChannelGroupRead.h"
#include "externals/Kelpie/library/multitrack/CPlaylistSection.h"
#include "externals/Kelpie/library/multitrack/CTrackRead.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using kelpie::MultitrackError;
using kelpie::test::multitrackValue;
using kelpie::test::writeTestFile;
namespace fs = std::filesystem;

namespace
{
void addTrack (CPlaylistSection& s, const fs::path& file)
{
    s.addTrack()->addFile()->set (file.wstring().c_str(), 0, -1);
}

std::vector<std::vector<float>> readOutputs (CChannelGroupRead& g, uint16_t outputs, uint32_t frames, uint32_t* got = nullptr)
{
    std::vector<std::vector<float>> v (outputs, std::vector<float> (frames, -9.0f));
    std::vector<float*> ptr;
    for (auto& c : v)
        ptr.push_back (c.data());
    g.setOutputChannels (outputs);
    const uint32_t n = g.readFloat (ptr.data(), frames, 0);
    if (got != nullptr)
        *got = n;
    return v;
}
} // namespace

TEST (CChannelGroupRead, JoinsTrackChannelsIntoTheOutputs)
{
    const auto dir = plektra::test::freshDir ("group-read");
    CPlaylistSection s;
    addTrack (s, writeTestFile (dir, "t1.wav", 1, 1000, 44100, 2));
    addTrack (s, writeTestFile (dir, "t2.wav", 2, 1200, 44100, 2));
    CChannelGroupRead g;
    ASSERT_TRUE (g.open (&s));
    EXPECT_EQ (g.getNumChannels(), 4);
    EXPECT_EQ (g.getLengthFrames(), 1200);
    EXPECT_EQ (g.getReferenceTrack(), 1u);
    EXPECT_STREQ (g.getFileType(), "WAV");
    EXPECT_STREQ (g.getFirstFormatName(), "WAV");
    EXPECT_EQ (g.getTrackAt (1), g.getTrack (1));
    EXPECT_EQ (g.getTrack (2), nullptr);
    auto out = readOutputs (g, 4, 10);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (out[static_cast<size_t> (c)][3], multitrackValue (c / 2 + 1, c % 2, 3)) << c;
    // Two outputs: the second track is read into nothing but keeps pace.
    out = readOutputs (g, 2, 10);
    EXPECT_EQ (out[1][0], multitrackValue (1, 1, 10));
    EXPECT_EQ (g.getTrack (1)->getPositionFrames(), 20);
    // Past the shorter track: the longer one's count.
    g.setPositionFrames (990);
    uint32_t got = 0;
    out = readOutputs (g, 4, 100, &got);
    EXPECT_EQ (got, 100u);
    EXPECT_EQ (g.getPositionFrames(), 1090);
}

TEST (CChannelGroupRead, MonoGroupIsCopiedAndSpareOutputsAreSilent)
{
    const auto dir = plektra::test::freshDir ("group-mono");
    CPlaylistSection s;
    addTrack (s, writeTestFile (dir, "m.wav", 3, 500));
    CChannelGroupRead g;
    ASSERT_TRUE (g.open (&s));
    auto out = readOutputs (g, 3, 50);
    EXPECT_EQ (out[1], out[0]);
    EXPECT_EQ (out[0][7], multitrackValue (3, 0, 7));
    EXPECT_EQ (out[2], std::vector<float> (50, 0.0f));
    // Mixed widths: a stereo track before a mono one.
    CPlaylistSection mixed;
    addTrack (mixed, writeTestFile (dir, "st.wav", 4, 500, 44100, 2));
    addTrack (mixed, writeTestFile (dir, "mo.wav", 5, 500));
    ASSERT_TRUE (g.open (&mixed));
    out = readOutputs (g, 3, 5);
    EXPECT_EQ (out[2][4], multitrackValue (5, 0, 4));
    CPlaylistSection equal;
    addTrack (equal, dir / "st.wav");
    addTrack (equal, dir / "mo.wav");
    ASSERT_TRUE (g.open (&equal));
    EXPECT_EQ (g.getReferenceTrack(), 0u);
}

TEST (CChannelGroupRead, RefusedGroupsStayClosedAndReadSilence)
{
    const auto dir = plektra::test::freshDir ("group-refused");
    CPlaylistSection s;
    addTrack (s, writeTestFile (dir, "a.wav", 1, 500));
    addTrack (s, writeTestFile (dir, "b.wav", 2, 500, 48000));
    CChannelGroupRead g;
    EXPECT_FALSE (g.open (&s));
    EXPECT_EQ (g.getError(), MultitrackError::rateUnlikeFirst);
    EXPECT_EQ (g.getSampleRate(), 44100u);
    EXPECT_EQ (g.getBitsPerSample(), 16);
    EXPECT_EQ (g.getNumChannels(), 0);
    CPlaylistSection missing;
    addTrack (missing, dir / "a.wav");
    addTrack (missing, dir / "gone.wav");
    EXPECT_FALSE (g.open (&missing));
    EXPECT_EQ (g.getError(), MultitrackError::fileMissing);
    EXPECT_EQ (g.getErrorPath(), (dir / "gone.wav").wstring());
    EXPECT_EQ (g.getTrackCount(), 0u);
    std::vector<uint8_t> a (16, 0), b (16, 0);
    uint8_t* ch[2] = {a.data(), b.data()};
    EXPECT_EQ (g.readDsd (ch, 128, 0), 0u);
    EXPECT_EQ (a, std::vector<uint8_t> (16, 0x96));
    EXPECT_EQ (b, std::vector<uint8_t> (16, 0x96));
}

TEST (CChannelGroupRead, ExportLeavesOutTracksWithoutMaterial)
{
    const auto dir = plektra::test::freshDir ("group-export");
    CPlaylistSection s;
    addTrack (s, writeTestFile (dir, "long.wav", 1, 2000));
    addTrack (s, writeTestFile (dir, "short.wav", 2, 500));
    CChannelGroupRead g;
    ASSERT_TRUE (g.open (&s));
    CPlaylistSection out, first, second;
    g.exportRange (&out, 1000, 1500);
    ASSERT_EQ (out.getTrackCount(), 1u);
    EXPECT_EQ (out.getTrack (0)->getFile (0)->getStart(), 1000);
    g.exportRange (&out, 100, 200);
    EXPECT_EQ (out.getTrackCount(), 2u);
    g.splitAt (&first, &second, 1000.0 / 44100.0);
    EXPECT_EQ (first.getTrackCount(), 2u);
    EXPECT_EQ (second.getTrackCount(), 1u);
}
