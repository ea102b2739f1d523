#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileReadBase.h"
#include "externals/Kelpie/library/multitrack/CChannelGroupWrite.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using kelpie::MultitrackError;
namespace fs = std::filesystem;

namespace
{
// Channel c, frame i: a value on the 16-bit grid that tells both.
float channelValueAt (int c, int i)
{
    return static_cast<float> ((c + 1) * 1000 + i % 1000) / 32768.0f;
}

std::vector<std::vector<float>> channelsOf (int count, int frames)
{
    std::vector<std::vector<float>> v (static_cast<size_t> (count), std::vector<float> (static_cast<size_t> (frames)));
    for (int c = 0; c < count; ++c)
        for (int i = 0; i < frames; ++i)
            v[static_cast<size_t> (c)][static_cast<size_t> (i)] = channelValueAt (c, i);
    return v;
}

std::vector<std::vector<float>> readBack (const fs::path& p, int frames)
{
    std::unique_ptr<CAudioFileReadBase> r (createAudioFileReader (p.wstring().c_str()));
    EXPECT_NE (r, nullptr) << p;
    if (r == nullptr)
        return {};
    std::vector<std::vector<float>> v (r->getNumChannels(), std::vector<float> (static_cast<size_t> (frames)));
    std::vector<float*> ptr;
    for (auto& c : v)
        ptr.push_back (c.data());
    EXPECT_EQ (r->readFloat (ptr.data(), static_cast<uint32_t> (frames), 0), static_cast<uint32_t> (frames));
    return v;
}

std::string contentOf (const fs::path& p)
{
    std::ifstream f (p, std::ios::binary);
    return std::string ((std::istreambuf_iterator<char> (f)), std::istreambuf_iterator<char>());
}
} // namespace

TEST (CChannelGroupWrite, ChannelsGoToTheirTrackFilesInOrder)
{
    const auto dir = plektra::test::freshDir ("group");
    CChannelGroupWrite g ("WAVE", 44100, 16);
    ASSERT_EQ (g.open ((dir / "B").wstring(), L".wav", 4, 2), 1);
    EXPECT_EQ (g.getNumChannels(), 4);
    EXPECT_EQ (g.getTrackCount(), 2u);
    const auto data = channelsOf (4, 44100);
    // An integer file's writer converts the caller's floats in place.
    auto scratch = data;
    std::vector<float*> ptr;
    for (auto& c : scratch)
        ptr.push_back (c.data());
    EXPECT_EQ (g.writeFloat (ptr.data(), 44100), 44100u);
    EXPECT_DOUBLE_EQ (g.getLengthSeconds(), 1.0);
    EXPECT_GT (g.getTotalFileSize(), g.getFileSize());
    g.getMarker().add (0.5);
    ASSERT_TRUE (g.finish ((dir / "C").wstring(), L".wav"));
    EXPECT_FALSE (fs::exists (dir / "B.trk1.wav"));
    const auto first = readBack (dir / "C.trk1.wav", 44100), second = readBack (dir / "C.trk2.wav", 44100);
    ASSERT_EQ (first.size(), 2u);
    ASSERT_EQ (second.size(), 2u);
    EXPECT_EQ (first[0], data[0]);
    EXPECT_EQ (first[1], data[1]);
    EXPECT_EQ (second[0], data[2]);
    EXPECT_EQ (second[1], data[3]);
    std::unique_ptr<CAudioFileReadBase> r (createAudioFileReader ((dir / "C.trk2.wav").wstring().c_str()));
    EXPECT_EQ (r->getMarker().getCount(), 1);
    EXPECT_EQ (g.getLengthFrames(), 0);
    EXPECT_EQ (g.getLengthSeconds(), 0.0);
}

TEST (CChannelGroupWrite, OneTrackHasNoSuffixAndMonoTracksNumberFromOne)
{
    const auto dir = plektra::test::freshDir ("group-names");
    CChannelGroupWrite stereo ("wave", 48000, 24);
    ASSERT_EQ (stereo.open ((dir / "S").wstring(), L".wav", 2, 2), 1);
    EXPECT_TRUE (fs::exists (dir / "S.wav"));
    stereo.close();
    CChannelGroupWrite dsd ("DSDIFF", 2822400, 1);
    ASSERT_EQ (dsd.open ((dir / "D").wstring(), L".dff", 2, 1), 1);
    EXPECT_EQ (dsd.getNumChannels(), 2);
    std::vector<uint8_t> a (4096, 0x96), b (4096, 0x69);
    uint8_t* ch[2] = {a.data(), b.data()};
    EXPECT_EQ (dsd.writeDsd (ch, 4096 * 8), 4096u * 8);
    dsd.close();
    for (const auto& [name, byte] : {std::pair {"D.trk1.dff", 0x96}, std::pair {"D.trk2.dff", 0x69}})
    {
        std::unique_ptr<CAudioFileReadBase> r (createAudioFileReader ((dir / name).wstring().c_str()));
        ASSERT_NE (r, nullptr) << name;
        EXPECT_EQ (r->getNumChannels(), 1);
        std::vector<uint8_t> got (4096);
        uint8_t* g[1] = {got.data()};
        EXPECT_EQ (r->readDsd (g, 4096 * 8, 0), 4096u * 8);
        EXPECT_EQ (got, std::vector<uint8_t> (4096, static_cast<uint8_t> (byte)));
    }
}

TEST (CChannelGroupWrite, NeverReplacesAFileAndIsAllOrNothing)
{
    const auto dir = plektra::test::freshDir ("group-safe");
    std::ofstream (dir / "B.trk2.wav") << "keep me";
    CChannelGroupWrite g ("WAVE", 44100, 16);
    EXPECT_EQ (g.open ((dir / "B").wstring(), L".wav", 4, 2), 0);
    EXPECT_EQ (g.getError(), MultitrackError::fileExists);
    EXPECT_EQ (g.getErrorPath(), (dir / "B.trk2.wav").wstring());
    EXPECT_FALSE (fs::exists (dir / "B.trk1.wav"));
    EXPECT_EQ (contentOf (dir / "B.trk2.wav"), "keep me");
    EXPECT_EQ (g.getNumChannels(), 0);

    // The tenth name is one character longer than the longest name a folder takes: the nine made
    // before it go again.
    const std::string stem (255 - std::string (".trk1.wav").size(), 'n');
    CChannelGroupWrite ten ("WAVE", 44100, 16);
    EXPECT_EQ (ten.open ((dir / stem).wstring(), L".wav", 10, 1), 0);
    EXPECT_EQ (ten.getError(), MultitrackError::cannotCreate);
    EXPECT_EQ (std::distance (fs::directory_iterator (dir), fs::directory_iterator {}), 1);

    // finish does not rename onto an existing file; the track keeps its working name.
    std::ofstream (dir / "C.wav") << "target";
    CChannelGroupWrite one ("WAVE", 44100, 16);
    ASSERT_EQ (one.open ((dir / "W").wstring(), L".wav", 2, 2), 1);
    EXPECT_FALSE (one.finish ((dir / "C").wstring(), L".wav"));
    EXPECT_EQ (one.getError(), MultitrackError::fileExists);
    EXPECT_EQ (contentOf (dir / "C.wav"), "target");
    EXPECT_TRUE (fs::exists (dir / "W.wav"));
}

TEST (CChannelGroupWrite, RefusalsLeaveNoFiles)
{
    const auto dir = plektra::test::freshDir ("group-refused");
    struct Case
    {
        const char* type;
        uint16_t channels, perTrack;
        MultitrackError error;
    };
    const Case cases[] = {
        {"OGG", 2, 2, MultitrackError::cannotCreate},
        {"WAVEWAVEWAVEWAVEX", 2, 2, MultitrackError::typeWordTooLong},
        {"WAVE", 2, 0, MultitrackError::badChannelsPerTrack},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        CChannelGroupWrite g (c.type, 44100, 16);
        EXPECT_EQ (g.open ((dir / "R").wstring(), L".wav", c.channels, c.perTrack), 0);
        EXPECT_EQ (g.getError(), c.error);
        EXPECT_EQ (g.getNumChannels(), 0);
        float x = 0.0f;
        float* p[2] = {&x, &x};
        EXPECT_EQ (g.writeFloat (p, 1), 0u);
        EXPECT_TRUE (g.finish ((dir / "S").wstring(), L".wav"));
    }
    EXPECT_TRUE (fs::is_empty (dir));
}

// A group asked for fewer channels than one track holds is one whole track: 1 channel at 2 per
// track is one 2-channel file without a suffix, and deleting the group by the same values finds it.
TEST (CChannelGroupWrite, FewerChannelsThanATrackMakeOneWholeTrack)
{
    const auto dir = plektra::test::freshDir ("group-short");
    CChannelGroupWrite g ("WAVE", 44100, 16);
    ASSERT_EQ (g.open ((dir / "take").wstring(), L".wav", 1, 2), 1) << kelpie::describeMultitrackError (g.getError());
    EXPECT_EQ (g.getNumChannels(), 2);
    EXPECT_EQ (g.getTrackCount(), 1u);
    const auto data = channelsOf (2, 1000);
    auto scratch = data;
    float* p[2] = {scratch[0].data(), scratch[1].data()};
    EXPECT_EQ (g.writeFloat (p, 1000), 1000u);
    g.close();
    ASSERT_TRUE (fs::exists (dir / "take.wav"));
    EXPECT_EQ (std::distance (fs::directory_iterator (dir), fs::directory_iterator {}), 1);
    std::string channels;
    plektra::test::runProgram ({"soxi", "-c", (dir / "take.wav").string()}, &channels);
    EXPECT_EQ (channels, "2\n");
    EXPECT_EQ (readBack (dir / "take.wav", 1000), data);

    CChannelGroupWrite::deleteFiles ((dir / "take").wstring(), L".wav", 1, 2);
    EXPECT_TRUE (fs::is_empty (dir));
}

TEST (CChannelGroupWrite, DiscardDeletesTheFilesAndASecondOpenKeepsTheFirst)
{
    const auto dir = plektra::test::freshDir ("group-discard");
    CChannelGroupWrite g ("AIFF", 44100, 16);
    ASSERT_EQ (g.open ((dir / "A").wstring(), L".aif", 2, 1), 1);
    const auto data = channelsOf (2, 1000);
    auto scratch = data;
    float* p[2] = {scratch[0].data(), scratch[1].data()};
    g.writeFloat (p, 1000);
    ASSERT_EQ (g.open ((dir / "B").wstring(), L".aif", 2, 1), 1);
    EXPECT_TRUE (fs::exists (dir / "A.trk1.aif"));
    EXPECT_EQ (readBack (dir / "A.trk2.aif", 1000)[0], data[1]);
    scratch = data;
    g.writeFloat (p, 1000);
    g.discard();
    EXPECT_FALSE (fs::exists (dir / "B.trk1.aif"));
    EXPECT_FALSE (fs::exists (dir / "B.trk2.aif"));
    CChannelGroupWrite::deleteFiles ((dir / "A").wstring(), L".aif", 2, 1);
    EXPECT_TRUE (fs::is_empty (dir));
}
