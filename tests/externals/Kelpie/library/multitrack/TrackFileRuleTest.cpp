/*
 * Checks how a recording is split into track files: how many files a channel count gives, what
 * they are called, which names are refused and which files a delete removes. Counting, naming and
 * checking are tried on plain strings, and only the delete test puts real files on disk. The same
 * base path, extension, channel count and channels per track go into naming, checking and
 * deleting, so a group is described by those four values alone.
 */
#include "externals/Kelpie/library/multitrack/TrackFileRule.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kelpie;

TEST (TrackFileRule, CountsAndNamesTrackFiles)
{
    struct Case
    {
        uint16_t channels, perTrack;
        int count;
        std::vector<std::wstring> names;
    };
    // The count is a whole-number division: 5 channels at 2 per track give 2 files, and the fifth
    // channel adds none. A single file keeps the plain name, and the .trkN suffix, counted from 1,
    // appears from two files on.
    const Case cases[] = {
        {2, 2, 1, {L"/s/take.wav"}},
        {2, 1, 2, {L"/s/take.trk1.wav", L"/s/take.trk2.wav"}},
        {5, 2, 2, {L"/s/take.trk1.wav", L"/s/take.trk2.wav"}},
        {4, 4, 1, {L"/s/take.wav"}},
        {12, 1, 12, {}},
        // Fewer channels than one track holds: one whole track, named without a suffix.
        {1, 2, 1, {L"/s/take.wav"}},
        {2, 3, 1, {L"/s/take.wav"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.channels) + " at " + std::to_string (c.perTrack));
        EXPECT_EQ (getTrackFileCount (c.channels, c.perTrack), c.count);
        const auto names = trackFileNames (L"/s/take", L".wav", c.channels, c.perTrack);
        ASSERT_EQ (names.size(), static_cast<size_t> (c.count));
        // The row for 12 channels lists no names, so only its count is compared here; its first
        // and last names are looked at after the loop.
        if (! c.names.empty())
        {
            EXPECT_EQ (names, c.names);
        }
    }
    // Indexing up to 11 is in range because the loop has already asserted twelve names for this
    // same split, and a failed ASSERT leaves the test.
    const auto twelve = trackFileNames (L"/s/take", L".wav", 12, 1);
    EXPECT_EQ (twelve[0], L"/s/take.trk1.wav");
    EXPECT_EQ (twelve[11], L"/s/take.trk12.wav");
    // Fewer channels than one track holds make one full track, and the group is named like any other.
    EXPECT_EQ (getTrackFileCount (1, 2), 1);
    EXPECT_EQ (checkTrackFileGroup (L"/s/take", L".wav", 1, 2), MultitrackError::none);
    EXPECT_EQ (checkTrackFileGroup (L"/s/take", L".wav", 2, 0), MultitrackError::badChannelsPerTrack);

    // A refused call must leave the destination string as it was, so it starts with a text that no
    // naming rule could produce.
    std::wstring dst = L"kept";
    EXPECT_FALSE (makeTrackFileName (dst, L"/s/take", L".wav", 2, 2));
    EXPECT_FALSE (makeTrackFileName (dst, L"/s/take", L".wav", 2, -1));
    EXPECT_EQ (dst, L"kept");
}

TEST (TrackFileRule, RefusesNamesOverTheLimits)
{
    // The limit covers the whole name: 1019 + 4 for ".wav" is 1023 and passes, 1020 + 4 is 1024
    // and fails. With ".trk12" below, 1014 + 6 + 4 is 1024 again.
    EXPECT_EQ (checkTrackFileGroup (std::wstring (1019, L'a'), L".wav", 2, 2), MultitrackError::none);
    EXPECT_EQ (checkTrackFileGroup (std::wstring (1020, L'a'), L".wav", 2, 2), MultitrackError::nameTooLong);
    // The suffix counts: twelve tracks need ".trk12".
    EXPECT_EQ (checkTrackFileGroup (std::wstring (1014, L'a'), L".wav", 12, 1), MultitrackError::nameTooLong);
    EXPECT_EQ (checkTrackFileGroup (L"/s/take", L".abcdefghijklmno", 2, 2), MultitrackError::extensionTooLong);
    // An empty base path is reported with the same error as one that is too long, and naming such
    // a group gives an empty list.
    EXPECT_EQ (checkTrackFileGroup (L"", L".wav", 2, 2), MultitrackError::nameTooLong);
    EXPECT_TRUE (trackFileNames (L"", L".wav", 2, 1).empty());
    EXPECT_STRNE (describeMultitrackError (MultitrackError::renameRefused), "");
}

TEST (TrackFileRule, DeletingAGroupTouchesOnlyItsNames)
{
    const auto dir = plektra::test::freshDir ("track-files");
    const std::wstring base = (dir / "take").wstring();
    // Two channels at one per track own only trk1 and trk2. The unsuffixed file and trk3 would
    // belong to other splits of the same base, so they show that deleting goes by exact names and
    // not by a pattern.
    for (const char* name : {"take.trk1.wav", "take.trk2.wav", "take.wav", "take.trk3.wav", "other.wav"})
        std::ofstream (dir / name) << "x";
    deleteTrackFiles (base, L".wav", 2, 1);
    EXPECT_FALSE (std::filesystem::exists (dir / "take.trk1.wav"));
    EXPECT_FALSE (std::filesystem::exists (dir / "take.trk2.wav"));
    EXPECT_TRUE (std::filesystem::exists (dir / "take.wav"));
    EXPECT_TRUE (std::filesystem::exists (dir / "take.trk3.wav"));
    EXPECT_TRUE (std::filesystem::exists (dir / "other.wav"));
    // Never created, or without a base path: nothing happens.
    deleteTrackFiles ((dir / "never").wstring(), L".wav", 4, 1);
    deleteTrackFiles (L"", L".wav", 1, 1);
    EXPECT_TRUE (std::filesystem::exists (dir / "take.wav"));
    // An extension the writer would refuse still names the group's files.
    std::ofstream (dir / "take.abcdefghijklmno") << "x";
    // Two channels at two per track make one file without a suffix, so the name removed is the
    // base plus this extension.
    deleteTrackFiles (base, L".abcdefghijklmno", 2, 2);
    EXPECT_FALSE (std::filesystem::exists (dir / "take.abcdefghijklmno"));
    EXPECT_TRUE (std::filesystem::exists (dir / "take.wav"));
    EXPECT_TRUE (pathExists ((dir / "take.wav").wstring()));
    EXPECT_FALSE (pathExists ((dir / "take.trk1.wav").wstring()));
}
