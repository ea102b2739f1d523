/*
 * Registers fake discs of chosen track lengths and checks how CPKCDTrackList lists them. A disc
 * whose lengths match a catalogue album takes that album's titles and times; another disc gets
 * numbered rows with measured times. The remaining tests cover ticks, button states, the choice
 * between drives and the cases where nothing is listed. A listing needs a registered disc and the
 * DiscReady state before refreshTrackList is called.
 */
#include "common/import/CPKCDTrackList.h"
#include "common/import/CPKCdCatalog.h"

#include "marlow_juce/common/CMBXTimeTexts.h"
#include "tests/platform/cd/CdImageFixture.h"

#include <gtest/gtest.h>

using plektra::cd::CdDrive;
using plektra::cd::FakeDisc;
using State = CPKCDTrackList::ImportState;

namespace
{
using Drives = cdtest::RegisteredDrives;

// A fake disc whose tracks last the given seconds (whole sectors, rounded down).
void registerDisc (const std::string& name, const std::vector<double>& seconds)
{
    std::vector<FakeDisc::Track> tracks;
    // A CD has 75 sectors a second; the cast drops the part sector, so 177.9 s (13342.5) becomes
    // 13342 sectors.
    for (double s : seconds)
        tracks.push_back ({ true, static_cast<int64_t> (s * 75.0) });
    cdtest::registerFakeDisc (name, tracks);
}

// Turns the catalogue's duration texts into seconds, so that a disc made from them matches the
// album exactly until a test shifts one track.
std::vector<double> albumSeconds (int album)
{
    std::vector<double> s;
    for (int i = 0; i < getCdCatalogTrackCount (album); ++i)
        s.push_back (parseTimeText (getCdCatalogDuration (album, i)));
    return s;
}

CPKCDTrackList listed()
{
    CPKCDTrackList list;
    list.setImportState (State::DiscReady);
    EXPECT_TRUE (list.refreshTrackList());
    return list;
}
} // namespace

TEST (CPKCDTrackList, RecognitionAcceptsEightSecondsEitherWayAndNotMore)
{
    Drives scope;
    struct Row
    {
        const char* name;
        int album;
        int track;
        double shift;
        bool recognised;
    };
    // Track -1 leaves the album unshifted; otherwise just one track is moved, which shows that a
    // single bad length is enough to refuse the disc. For a length in whole seconds, 8 s is
    // exactly 600 sectors, so rounding does not blur the accepted limit.
    for (const Row row : { Row { "album 0 as published", 0, -1, 0.0, true }, Row { "8 s longer", 0, 3, 8.0, true },
                           Row { "8 s shorter", 0, 15, -8.0, true }, Row { "8.5 s longer", 0, 7, 8.5, false },
                           Row { "album 1", 1, 2, 7.0, true }, Row { "album 1 8.5 s short", 1, 13, -8.5, false } })
    {
        SCOPED_TRACE (row.name);
        // The drives stay registered for the whole test, so the previous row's disc has to go
        // before the next one is added.
        CdDrive::clearRegisteredDrives();
        auto seconds = albumSeconds (row.album);
        if (row.track >= 0)
            seconds[size_t (row.track)] += row.shift;
        registerDisc ("A: disc", seconds);
        auto list = listed();
        const auto album = list.findCatalogAlbum();
        EXPECT_EQ (album.has_value(), row.recognised);
        EXPECT_EQ (list.albumRecognised[size_t (row.album)], row.recognised);
        if (row.recognised)
        {
            EXPECT_EQ (*album, row.album);
            EXPECT_EQ (list.getCdNameLabel(), getCdCatalogAlbumName (row.album));
            const auto* first = list.getRow (0);
            ASSERT_NE (first, nullptr);
            EXPECT_EQ (first->getStringAttribute ("Name"), getCdCatalogTitle (row.album, 0));
            EXPECT_EQ (first->getStringAttribute ("Time"), getCdCatalogDuration (row.album, 0)) << "the catalogue's text, not the measured length";
            const auto* tuning = list.getRow (list.getNumRows() - 1);
            EXPECT_TRUE (tuning->hasAttribute ("Guitarist"));
            EXPECT_EQ (tuning->getStringAttribute ("Artist"), "");
            EXPECT_EQ (tuning->getStringAttribute ("TrackNumber"), "0");
        }
        // Holds for both album 1 rows, recognised or not: a disc close to album 1 must not raise
        // album 0's flag.
        if (row.album == 1)
        {
            EXPECT_FALSE (list.albumRecognised[0]);
        }
    }
}

TEST (CPKCDTrackList, AnyOtherDiscGetsNumberedRowsWithTruncatedTimes)
{
    Drives scope;
    registerDisc ("E: other", { 177.9, 59.99, 3725.4 });
    auto list = listed();
    EXPECT_FALSE (list.findCatalogAlbum().has_value());
    EXPECT_FALSE (list.albumRecognised[0]);
    EXPECT_FALSE (list.albumRecognised[1]);
    ASSERT_EQ (list.getNumRows(), 3);
    // Fractions are cut, not rounded: 177.9 s reads 2:57 and 59.99 s reads 0:59. Hours appear once
    // needed, as 3725.4 s = 1:02:05.
    const char* times[] = { "2:57", "0:59", "1:02:05" };
    for (int k = 0; k < 3; ++k)
    {
        const auto* row = list.getRow (k);
        EXPECT_EQ (row->getIntAttribute ("Track"), k + 1);
        EXPECT_EQ (row->getStringAttribute ("Name"), "Track " + juce::String (k + 1));
        EXPECT_EQ (row->getStringAttribute ("Artist"), "-");
        EXPECT_EQ (row->getStringAttribute ("Album"), "-");
        EXPECT_EQ (row->getStringAttribute ("Time"), times[k]);
        EXPECT_FALSE (row->hasAttribute ("Guitarist"));
        EXPECT_TRUE (list.isTrackChecked (k));
    }
    EXPECT_TRUE (list.getCdNameLabel().startsWith ("DRIVE : "));
    EXPECT_FALSE (list.refreshTrackList()) << "listed once until the state changes";
}

TEST (CPKCDTrackList, TicksAndButtonRules)
{
    Drives scope;
    registerDisc ("E: other", { 30, 40, 50 });
    auto list = listed();
    // A new listing has every row ticked, which leaves nothing for Select All to do.
    auto b = list.getButtonStates();
    EXPECT_FALSE (b.selectAll);
    EXPECT_TRUE (b.deselectAll);
    EXPECT_TRUE (b.import);
    list.deselectAllTracks();
    b = list.getButtonStates();
    EXPECT_TRUE (b.selectAll);
    EXPECT_FALSE (b.deselectAll);
    EXPECT_TRUE (b.import) << "Import stays enabled with no row ticked";
    list.toggleTrack (1);
    EXPECT_TRUE (list.isTrackChecked (1));
    list.toggleTrack (1);
    EXPECT_FALSE (list.isTrackChecked (1));
    list.toggleTrack (7); // outside the rows: nothing
    list.selectAllTracks();

    // During a rip of rows 1, 3 (ticked) and 2 (not) while row 2's track... : the cells.
    list.checkedTracks = { true, false, true };
    list.setImportState (State::Importing);
    // Track numbers count from 1 and rows from 0, so track 3 is row 2. Row 0 is ticked and already
    // passed, giving state 3 and a full bar; row 1 is unticked and stays at 0; row 2 is under way,
    // giving state 2 and the bar at 40.
    list.currentTrackNumber = 3;
    list.trackProgress = 40;
    EXPECT_EQ (list.getCellState (0).ripState, 3);
    EXPECT_EQ (list.getCellState (0).barValue, 100);
    EXPECT_EQ (list.getCellState (1).ripState, 0);
    EXPECT_EQ (list.getCellState (2).ripState, 2);
    EXPECT_EQ (list.getCellState (2).barValue, 40);
    b = list.getButtonStates();
    EXPECT_FALSE (b.eject);
    EXPECT_FALSE (b.cancel);
    EXPECT_FALSE (b.close);

    list.setImportState (State::NoDisc);
    b = list.getButtonStates();
    EXPECT_FALSE (b.eject);
    EXPECT_TRUE (b.cancel);
    EXPECT_EQ (list.getNumRows(), 0);
    EXPECT_EQ (list.data.getNumChildElements(), 3) << "the rows stay until the next listing";
    EXPECT_FALSE (list.refreshTrackList());
    EXPECT_EQ (list.getCdNameLabel(), "DRIVE : -");
}

TEST (CPKCDTrackList, DrivesAreTriedByTheirFirstCharacterInAscendingOrder)
{
    Drives scope;
    registerDisc ("E: first listed", { 30 });
    // The different track counts tell the drives apart: two rows can only come from D, although E
    // was registered first.
    registerDisc ("D: second listed", { 40, 50 });
    auto list = listed();
    EXPECT_EQ (list.getNumRows(), 2) << "D comes before E";
    EXPECT_TRUE (list.getCdNameLabel().endsWith (CPKAudioCDRead::getCDDriveNames().front()));
}

TEST (CPKCDTrackList, NoReaderOrARunningRipAnswersAlbumZeroAndKeepsTheFlags)
{
    CPKCDTrackList list;
    list.albumRecognised = { false, true };
    // With no disc listed the answer is 0 and not an empty optional, so 0 alone does not mean that
    // album 0 was recognised. The flags set above must survive the call.
    EXPECT_EQ (list.findCatalogAlbum(), 0);
    EXPECT_EQ (list.albumRecognised[1], true);
    Drives scope;
    registerDisc ("E: other", { 30 });
    list.setImportState (State::DiscReady);
    // The disc and the state would allow a listing now, so the refusal below comes from this
    // callback alone.
    list.isRipRunning = [] { return true; };
    EXPECT_FALSE (list.refreshTrackList());
    EXPECT_EQ (list.findCatalogAlbum(), 0);
}
