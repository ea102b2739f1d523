/*
 * Checks that CSongRead plays the sections of a playlist song one after another and can cut the
 * song into new playlist songs. The audio comes from small files whose samples are given by
 * multitrackValue for a file id, channel and frame, so a sample read back shows which file and
 * frame it came from. Markers are followed through opening, splitting and exporting, where their
 * times have to shift with the audio. The last test covers sections of different widths and the
 * errors that make open fail.
 */
#include "MultitrackTestUtil.h"

#include "externals/Kelpie/library/multitrack/CChannelGroupRead.h"
#include "externals/Kelpie/library/multitrack/CPlaylist.h"
#include "externals/Kelpie/library/multitrack/CSongRead.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using kelpie::test::multitrackValue;
using kelpie::test::writeTestFile;
namespace fs = std::filesystem;

namespace
{
// Puts one file in each track, so the paths given are played side by side within the section. The
// range 0 to -1 takes a file from its start to its end.
void addSection (CPlaylistSong& song, const std::vector<fs::path>& tracks)
{
    CPlaylistSection* s = song.addSection();
    for (const auto& t : tracks)
        s->addTrack()->addFile()->set (t.wstring().c_str(), 0, -1);
}

std::vector<float> readMono (CSongRead& r, uint32_t frames, uint32_t* got)
{
    // The buffers start at -9, outside the normal sample range of -1 to 1, so frames the reader
    // did not write stand out. Both are handed over, but only the first is returned.
    std::vector<float> a (frames, -9.0f), b (frames, -9.0f);
    float* ch[2] = {a.data(), b.data()};
    *got = r.readFloat (ch, frames, 0);
    return a;
}
} // namespace

TEST (CSongRead, WithoutGroupsReadsSilenceIntoEveryOutput)
{
    CSongRead r;
    EXPECT_EQ (r.getSampleRate(), 44100u);
    EXPECT_EQ (r.getBitsPerSample(), 16);
    EXPECT_EQ (r.getNumChannels(), 0);
    // 44100 x 16 = 705600, so the default bit rate counts one channel although getNumChannels
    // answers 0.
    EXPECT_EQ (r.getBitRate(), 705600u);
    EXPECT_EQ (r.getLengthFrames(), 0);
    EXPECT_STREQ (r.getFileType(), "");
    EXPECT_EQ (r.getGroup (0), nullptr);
    EXPECT_EQ (r.setPositionFrames (7), 0);
    std::vector<float> a (4, 1.0f), b (4, 1.0f);
    float* ch[2] = {a.data(), b.data()};
    // The count is 0 but the buffers are still overwritten with zeros; they start at 1 to make
    // that visible.
    EXPECT_EQ (r.readFloat (ch, 4, 0), 0u);
    EXPECT_EQ (a, std::vector<float> (4, 0.0f));
    EXPECT_EQ (b, std::vector<float> (4, 0.0f));
}

TEST (CSongRead, SectionsFollowOneAnotherAndSplitIntoPlaylistSongs)
{
    const auto dir = plektra::test::freshDir ("song-read");
    CPlaylistSong song;
    addSection (song, {writeTestFile (dir, "s1.wav", 1, 44100)});
    addSection (song, {writeTestFile (dir, "s2.wav", 2, 44100, 44100, 1, {0.5})});
    song.getMarkers()->add (0.25);
    CSongRead r;
    // With false the markers come from the song itself, here 0.25. With true, as below, they come
    // from the files instead: the one at 0.5 s in the second file lands at 1.0 + 0.5 = 1.5, and
    // 0.25 is gone.
    ASSERT_TRUE (r.open (&song, false));
    ASSERT_EQ (r.getMarker().getCount(), 1);
    EXPECT_DOUBLE_EQ (r.getMarker().getPosition (0), 0.25);
    ASSERT_TRUE (r.open (&song, true));
    ASSERT_EQ (r.getMarker().getCount(), 1);
    EXPECT_DOUBLE_EQ (r.getMarker().getPosition (0), 1.5);
    EXPECT_EQ (r.getLengthFrames(), 88200);
    EXPECT_EQ (r.setPositionFrames (44100), 44100);
    // Moving to the first frame of section two also leaves the first group at its own end, 44100.
    EXPECT_EQ (r.getGroup (0)->getPositionFrames(), 44100);
    // Reading 100 frames from 44050 crosses the border: index 49 is frame 44099, the last of the
    // first file, and index 50 is frame 0 of the second.
    r.setPositionFrames (44050);
    uint32_t got = 0;
    const auto v = readMono (r, 100, &got);
    EXPECT_EQ (got, 100u);
    EXPECT_EQ (v[49], multitrackValue (1, 0, 44099));
    EXPECT_EQ (v[50], multitrackValue (2, 0, 0));

    // Halves around 1.5 s, markers with them.
    r.getMarker().clear();
    for (double m : {0.5, 1.5, 1.75})
        r.getMarker().add (m);
    CPlaylistSong first, second;
    // The cut at 1.5 s falls in the middle of the second section, so that section appears in both
    // halves. The marker on the cut goes to the second half as 0.0, and 1.75 becomes 0.25.
    r.splitAt (&first, &second, 1.5);
    EXPECT_EQ (first.getSectionCount(), 2u);
    EXPECT_EQ (second.getSectionCount(), 1u);
    ASSERT_EQ (first.getMarkers()->getCount(), 1);
    ASSERT_EQ (second.getMarkers()->getCount(), 2);
    EXPECT_DOUBLE_EQ (second.getMarkers()->getPosition (0), 0.0);
    EXPECT_DOUBLE_EQ (second.getMarkers()->getPosition (1), 0.25);

    // A range in the second section only: no empty first section.
    CPlaylistSong part;
    r.exportRange (&part, 50000, 60000);
    ASSERT_EQ (part.getSectionCount(), 1u);
    EXPECT_EQ (part.getSection (0)->getTrack (0)->getFile (0)->getStart(), 50000 - 44100);

    // One song per span between markers; a marker at 0 makes none.
    r.getMarker().clear();
    r.getMarker().add (0.0);
    // 1.25 s is frame 55125, so the pieces run from 0 to 55125 and from there to 88200, the second
    // 33075 frames long. Unlike splitAt, the cut leaves no marker at the start of the piece.
    r.getMarker().add (1.25);
    CPlaylist pieces;
    r.splitAtMarkers (&pieces);
    ASSERT_EQ (pieces.getSongCount(), 2u);
    CSongRead piece;
    ASSERT_TRUE (piece.open (pieces.getSong (1), false));
    EXPECT_EQ (piece.getLengthFrames(), 88200 - 55125);
    EXPECT_EQ (piece.getMarker().getCount(), 0);
}

TEST (CSongRead, ChannelCountsMayDifferButRatesMayNot)
{
    const auto dir = plektra::test::freshDir ("song-rates");
    CPlaylistSong song;
    addSection (song, {writeTestFile (dir, "a.wav", 1, 1000, 44100, 2)});
    // Two stereo tracks make this section four channels wide, against two in the section before.
    addSection (song, {writeTestFile (dir, "b.wav", 2, 1000, 44100, 2), writeTestFile (dir, "c.wav", 3, 1000, 44100, 2)});
    CSongRead r;
    r.setOutputChannels (4);
    ASSERT_TRUE (r.open (&song, false));
    EXPECT_EQ (r.getNumChannels(), 4);
    EXPECT_EQ (r.getGroup (1)->getOutputChannels(), 4);
    // A change after open has to reach the groups that already exist.
    r.setOutputChannels (1);
    EXPECT_EQ (r.getGroup (0)->getOutputChannels(), 1);
    addSection (song, {writeTestFile (dir, "d.wav", 4, 1000, 48000)});
    EXPECT_FALSE (r.open (&song, false));
    EXPECT_EQ (r.getError(), kelpie::MultitrackError::rateUnlikeFirst);
    // A failed open leaves no groups behind, not even those of the sections that matched.
    EXPECT_EQ (r.getGroupCount(), 0u);
    CPlaylistSong missing;
    addSection (missing, {dir / "none.wav"});
    EXPECT_FALSE (r.open (&missing, false));
    EXPECT_EQ (r.getError(), kelpie::MultitrackError::fileMissing);
    EXPECT_EQ (r.getMarker().getCount(), 0);
}
