/*
 * Checks that CTrackRead joins the files of a playlist track end to end and treats them as one
 * stream. Positions, reads, exports and splits are given in track time and have to be mapped to
 * the right file and to the frame within it. Most expected values follow from two files of 1000
 * frames, the first at track frames 0 to 999 and the second at 1000 to 1999. Files that are
 * missing, unreadable or unlike the first one make open fail with a reason and a path. Markers in
 * the files are gathered at track time.
 */
#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileWriteBase.h"
#include "externals/Kelpie/library/multitrack/CPlaylistTrack.h"
#include "externals/Kelpie/library/multitrack/CTrackRead.h"

#include "MultitrackTestUtil.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using kelpie::MultitrackError;
namespace fs = std::filesystem;

namespace
{
// The sample expected at frame i of the mono file written with this id, which lets a read be
// traced to its file and frame.
float valueAt (int id, int64_t i)
{
    return kelpie::test::multitrackValue (id, 0, i);
}

fs::path writeWav (const fs::path& dir, const std::string& name, int id, int64_t frames, uint32_t rate = 44100,
                   uint16_t channels = 1, std::vector<double> markers = {})
{
    return kelpie::test::writeTestFile (dir, name, id, frames, rate, channels, markers);
}

std::vector<float> read (CTrackRead& t, uint32_t frames, uint32_t* got = nullptr)
{
    // The buffer is 8 frames longer than asked and filled with -9, so a short read leaves a
    // recognizable rest. The spare frames are cut off before returning.
    std::vector<float> v (frames + 8, -9.0f);
    float* ch[1] = {v.data()};
    const uint32_t n = t.readFloat (ch, frames, 0);
    if (got != nullptr)
        *got = n;
    v.resize (frames);
    return v;
}

// Opens a.wav and b.wav, 1000 frames each, as one track of 2000. A test gets its own fixture
// object, so positions moved in one test do not carry over to another.
struct TwoFiles : ::testing::Test
{
    void SetUp() override
    {
        dir = plektra::test::freshDir ("track-read");
        a = writeWav (dir, "a.wav", 1, 1000);
        b = writeWav (dir, "b.wav", 2, 1000);
        ASSERT_TRUE (track.addFile (a.wstring(), 0, -1));
        ASSERT_TRUE (track.addFile (b.wstring(), 0, -1));
    }
    fs::path dir, a, b;
    CTrackRead track;
};
} // namespace

TEST (CTrackRead, WithoutFilesAnswersItsDefaults)
{
    CTrackRead t;
    EXPECT_FALSE (t.isOpen());
    EXPECT_EQ (t.getSampleRate(), 44100u);
    EXPECT_EQ (t.getBitsPerSample(), 16);
    EXPECT_EQ (t.getNumChannels(), 0);
    EXPECT_EQ (t.getBitRate(), 705600u);
    EXPECT_EQ (t.getLengthFrames(), 0);
    EXPECT_EQ (t.getPositionFrames(), 0);
    EXPECT_STREQ (t.getFileType(), "");
    EXPECT_EQ (t.setPositionFrames (100), 0);
    float x = 5.0f;
    float* ch[1] = {&x};
    EXPECT_EQ (t.readFloat (ch, 1, 0), 0u);
    // The buffer is left untouched here, while CSongRead without groups fills its outputs with
    // silence.
    EXPECT_EQ (x, 5.0f);
    EXPECT_EQ (t.getFile (0), nullptr);
}

TEST_F (TwoFiles, PositionsAndReadsCrossSegments)
{
    EXPECT_EQ (track.getLengthFrames(), 2000);
    EXPECT_STREQ (track.getFileType(), "WAV");
    // 1000 is the first frame of the second file, not the end of the first, so the read below
    // starts with frame 0 of b.
    EXPECT_EQ (track.setPositionFrames (1000), 1000);
    auto v = read (track, 10);
    EXPECT_EQ (v[0], valueAt (2, 0));
    EXPECT_EQ (v[9], valueAt (2, 9));
    EXPECT_EQ (track.getPositionFrames(), 1010);
    EXPECT_EQ (track.setPositionFrames (1500), 1500);
    EXPECT_EQ (track.setPositionFrames (2500), 2000); // the rest goes to the last segment, clamped there
    // Going back from the second file to the first has to rewind the second too: the read from 980
    // takes 20 frames of a and then continues at frame 0 of b, reaching its frame 79 at index 99.
    EXPECT_EQ (track.setPositionFrames (980), 980);
    uint32_t got = 0;
    v = read (track, 100, &got);
    EXPECT_EQ (got, 100u);
    EXPECT_EQ (v[19], valueAt (1, 999));
    EXPECT_EQ (v[20], valueAt (2, 0));
    EXPECT_EQ (v[99], valueAt (2, 79));
    // The end of the track: a short count.
    track.setPositionFrames (1990);
    // Only 10 of the 50 frames asked for are left between 1990 and 2000.
    read (track, 50, &got);
    EXPECT_EQ (got, 10u);
}

TEST_F (TwoFiles, ExportRangeAndSplitWriteSegmentsInFramesOfTheirFiles)
{
    CPlaylistTrack out;
    struct Case
    {
        int64_t start, end;
        std::vector<std::array<int64_t, 3>> entries; // file (0 a, 1 b), start, end
    };
    // An end before the start, as in 100 to 50, runs to the end of the track. 900 to 1100 crosses
    // the border and is cut into 900 to 1000 of a and 0 to 100 of b. An empty range still writes
    // one entry, 200 to 200 of b, and a file that the range does not touch gets none.
    const Case cases[] = {
        {100, 50, {{0, 100, 1000}, {1, 0, 1000}}},
        {100, 200, {{0, 100, 200}}},
        {900, 1100, {{0, 900, 1000}, {1, 0, 100}}},
        {1200, 1200, {{1, 200, 200}}},
        {0, 2000, {{0, 0, 1000}, {1, 0, 1000}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.start) + ".." + std::to_string (c.end));
        // The same target is used for every case, so exportRange has to replace what it held
        // before.
        track.exportRange (&out, c.start, c.end);
        ASSERT_EQ (out.getFileCount(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i)
        {
            const auto* f = out.getFile (static_cast<uint32_t> (i));
            EXPECT_EQ (std::wstring (f->getPath()), (c.entries[i][0] == 0 ? a : b).wstring());
            EXPECT_EQ (f->getStart(), c.entries[i][1]);
            EXPECT_EQ (f->getEnd(), c.entries[i][2]);
        }
    }
    // An empty range reopens as "to the end of the file".
    track.exportRange (&out, 1200, 1200);
    CTrackRead again;
    ASSERT_TRUE (again.open (&out));
    // The entry from 200 to 200 opens as the rest of b, 1000 - 200 = 800 frames.
    EXPECT_EQ (again.getLengthFrames(), 800);

    CPlaylistTrack first, second;
    // Splitting at 0 gives everything to the second half. Splitting at 1 s, frame 44100 and far
    // past the end, gives everything to the first. In both cases the other half is left empty,
    // although it may have held entries from an earlier split.
    track.splitAt (&first, &second, 0.0);
    EXPECT_EQ (first.getFileCount(), 0u);
    EXPECT_EQ (second.getFileCount(), 2u);
    track.splitAt (&first, &second, 1.0);
    EXPECT_EQ (first.getFileCount(), 2u);
    EXPECT_EQ (second.getFileCount(), 0u);
    // The time has to convert back to frame 1500 exactly, which is frame 500 of b. One half ends
    // there and the other begins there, so no frame is lost or doubled.
    track.splitAt (&first, &second, 1500.0 / 44100.0);
    ASSERT_EQ (first.getFileCount(), 2u);
    ASSERT_EQ (second.getFileCount(), 1u);
    EXPECT_EQ (first.getFile (1)->getEnd(), 500);
    EXPECT_EQ (second.getFile (0)->getStart(), 500);
    CTrackRead tail;
    ASSERT_TRUE (tail.open (&second));
    EXPECT_EQ (read (tail, 1)[0], valueAt (2, 500));
}

TEST (CTrackRead, RefusesMissingUnreadableAndMismatchedFilesWithTheReason)
{
    const auto dir = plektra::test::freshDir ("track-refused");
    const auto a = writeWav (dir, "a.wav", 1, 1000);
    const auto b48 = writeWav (dir, "b48.wav", 2, 1000, 48000);
    const auto stereo = writeWav (dir, "stereo.wav", 3, 1000, 44100, 2);
    std::ofstream (dir / "junk.wav") << "not audio";
    std::ofstream (dir / "empty.wav");
    {
        // A real file cut inside its header.
        std::ifstream whole (a, std::ios::binary);
        std::string bytes ((std::istreambuf_iterator<char> (whole)), std::istreambuf_iterator<char>());
        // The first 30 bytes of a valid file keep its opening bytes intact, so recognizing the
        // format by those alone is not enough to accept it.
        std::ofstream (dir / "truncated.wav", std::ios::binary) << bytes.substr (0, 30);
    }
    struct Case
    {
        fs::path second;
        MultitrackError error;
    };
    const Case cases[] = {
        {b48, MultitrackError::rateUnlikeFirst},
        {stereo, MultitrackError::channelsUnlikeFirst},
        {dir / "missing.wav", MultitrackError::fileMissing},
        {dir / "junk.wav", MultitrackError::noReader},
        {dir / "empty.wav", MultitrackError::noReader},
        {dir / "truncated.wav", MultitrackError::noReader},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.second.string());
        CPlaylistTrack pl;
        // The first file is good in each case, so the track is refused only when the second is
        // reached. The good one must not stay open, and the reported path must be that of the
        // second.
        pl.addFile()->set (a.wstring().c_str(), 0, -1);
        pl.addFile()->set (c.second.wstring().c_str(), 0, -1);
        CTrackRead t;
        EXPECT_FALSE (t.open (&pl));
        EXPECT_FALSE (t.isOpen());
        EXPECT_EQ (t.getError(), c.error);
        EXPECT_EQ (t.getErrorPath(), c.second.wstring());
    }
}

TEST (CTrackRead, GathersMarkersAtTrackTimeOnce)
{
    const auto dir = plektra::test::freshDir ("track-markers");
    const auto a = writeWav (dir, "a.wav", 1, 441000);
    const auto b = writeWav (dir, "b.wav", 2, 441000, 44100, 1, {2.5, 9.0});
    CPlaylistTrack pl;
    pl.addFile()->set (a.wstring().c_str(), 0, -1);
    // Both files last 10 s. The range keeps 5 s of b, so its marker at 2.5 s counts and appears at
    // 10 + 2.5 = 12.5 in track time.
    pl.addFile()->set (b.wstring().c_str(), 0, 5 * 44100); // the 9 s marker lies outside
    CTrackRead t;
    ASSERT_TRUE (t.open (&pl));
    ASSERT_EQ (t.getMarker().getCount(), 1);
    EXPECT_DOUBLE_EQ (t.getMarker().getPosition (0), 12.5);
    // Opening again on the same object must start the marker list afresh, or the count would grow
    // to 2.
    ASSERT_TRUE (t.open (&pl));
    EXPECT_EQ (t.getMarker().getCount(), 1);
}
