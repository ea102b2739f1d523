/*
 * Opens a disc, lists its tracks as XML rows and keeps one check flag per row for the window and
 * the rip. The change to DiscReady makes the reader; refreshTrackList then opens a drive, measures
 * the tracks against the catalogue and fills the rows from it, or with numbered default titles.
 * The number of flags is the number of rows, so clearing the flags empties the list for callers
 * even while old elements remain in data. Button and cell states are worked out afresh on each
 * call.
 */
#include "common/import/CPKCDTrackList.h"

#include "common/import/CPKCdCatalog.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

#include <algorithm>
#include <cmath>

namespace
{
// A missing resource table and an empty translation both fall back to the English text.
juce::String text (const char* key, const char* english)
{
    auto* resources = CMBXResource::instance();
    const auto t = resources != nullptr ? resources->getString (key) : juce::String();
    return t.isNotEmpty() ? t : juce::String (english);
}

juce::String driveLabel (const juce::String& name) { return text ("ImportCD_DriveName", "DRIVE : ") + name; }
} // namespace

CPKCDTrackList::CPKCDTrackList() { cdNameLabel = driveLabel ("-"); }

void CPKCDTrackList::setImportState (ImportState state)
{
    importState = state;
    // Importing takes neither branch: the rip needs the reader and the flags that DiscReady and
    // the listing left behind.
    if (state == ImportState::DiscReady)
    {
        cdReader = std::make_unique<CPKAudioCDRead>();
        trackListBuilt = false;
        checkedTracks.clear();
    }
    else if (state == ImportState::NoDisc || state == ImportState::Finished)
    {
        cdReader.reset();
        checkedTracks.clear();
    }
}

// Needs a non-null cdReader; both of its open calls report success as 0. The preferred drive is
// looked up by name because openDrive takes a position in the list, and a name that is not listed
// falls through to the general search.
bool CPKCDTrackList::openAnyDrive()
{
    if (! preferredDrive.empty())
    {
        const auto names = CPKAudioCDRead::getCDDriveNames();
        const auto at = std::find (names.begin(), names.end(), preferredDrive);
        if (at != names.end() && cdReader->openDrive (static_cast<int> (at - names.begin())) == 0)
            return true;
    }
    // Drive names begin with their letter on some systems: the characters are tried in ascending
    // order, then every drive by its place in the list.
    for (int c = 0x20; c <= 0x7e; ++c)
        if (cdReader->open (std::string (1, static_cast<char> (c))) == 0)
            return true;
    const auto names = CPKAudioCDRead::getCDDriveNames();
    for (int i = 0; i < static_cast<int> (names.size()); ++i)
        if (cdReader->openDrive (i) == 0)
            return true;
    return false;
}

bool CPKCDTrackList::refreshTrackList()
{
    if (ripRunning())
        return false;
    if (cdReader == nullptr)
    {
        cdNameLabel = driveLabel ("-");
        return false;
    }
    // An existing listing also answers false, so true means that this call rebuilt the rows.
    if (trackListBuilt)
        return false;
    // A failed open leaves trackListBuilt false, so the next call tries the drives again.
    if (! openAnyDrive())
        return false;

    trackListBuilt = true;
    // The first drive names the disc, unless the user chose an image, which is named instead.
    const auto names = CPKAudioCDRead::getCDDriveNames();
    const auto* drive = cdReader->getDrive();
    if (! preferredDrive.empty() && drive != nullptr && drive->getName() == preferredDrive)
        cdNameLabel = driveLabel (juce::String (preferredDrive));
    else
        cdNameLabel = driveLabel (names.empty() ? juce::String() : juce::String (names.front()));
    // Rows and flags are emptied together and grow in step below, since one index serves both.
    data.deleteAllChildElements();
    const int n = cdReader->getNumTracks();
    checkedTracks.clear();

    // Recognition measures through the reader, so it has to follow the opening of the drive. A
    // match also replaces the drive label set above with the album's name.
    if (const auto album = findCatalogAlbum())
    {
        const int a = *album;
        for (int k = 1; k <= n; ++k)
        {
            auto* row = data.createNewChildElement ("ITEM");
            checkedTracks.push_back (true);
            const int r = k - 1;
            row->setAttribute ("Track", k);
            row->setAttribute ("Name", getCdCatalogTitle (a, r));
            row->setAttribute ("Guitarist", getCdCatalogGuitarists (a, r));
            row->setAttribute ("Artist", getCdCatalogArtist (a, r));
            row->setAttribute ("Album", getCdCatalogAlbum (a, r));
            row->setAttribute ("Time", getCdCatalogDuration (a, r));
            row->setAttribute ("Year", getCdCatalogYear (a, r));
            row->setAttribute ("Genre", getCdCatalogGenre (a, r));
            row->setAttribute ("TrackNumber", getCdCatalogTrackNumber (a, r));
            row->setAttribute ("TotalTracks", getCdCatalogTotalTracks (a, r));
            row->setAttribute ("DiscNumber", getCdCatalogDiscNumber (a, r));
            row->setAttribute ("TotalDiscs", getCdCatalogTotalDiscs (a, r));
        }
        cdNameLabel = getCdCatalogAlbumName (a);
    }
    else
        for (int k = 1; k <= n; ++k)
        {
            auto* row = data.createNewChildElement ("ITEM");
            checkedTracks.push_back (true);
            row->setAttribute ("Track", k);
            row->setAttribute ("Name", text ("ImportCD_DefaultSongTitle", "Track") + " " + juce::String (k));
            row->setAttribute ("Artist", "-");
            row->setAttribute ("Album", "-");
            // getLengthHms reports on the selected track, and the recognition above may have left
            // another one selected.
            cdReader->selectTrack (k - 1);
            int hours = 0, minutes = 0;
            float seconds = 0.0f;
            cdReader->getLengthHms (hours, minutes, seconds);
            // For 0 h, 2 min and 57 s this is (0 * 60 + 2) * 60 + 57 = 177 seconds.
            const float total = (static_cast<float> (hours) * 60.0f + static_cast<float> (minutes)) * 60.0f + seconds;
            row->setAttribute ("Time", formatTimeText (static_cast<double> (total), 0));
        }
    return true;
}

void CPKCDTrackList::selectAllTracks() { std::fill (checkedTracks.begin(), checkedTracks.end(), true); }
void CPKCDTrackList::deselectAllTracks() { std::fill (checkedTracks.begin(), checkedTracks.end(), false); }

void CPKCDTrackList::toggleTrack (int row)
{
    if (row >= 0 && row < getNumRows())
        checkedTracks[static_cast<size_t> (row)] = ! checkedTracks[static_cast<size_t> (row)];
}

bool CPKCDTrackList::isTrackChecked (int row) const { return row >= 0 && row < getNumRows() && checkedTracks[static_cast<size_t> (row)]; }

// The bound is the number of flags, not of child elements: once the flags are cleared, the old
// elements still in data are no longer handed out.
const juce::XmlElement* CPKCDTrackList::getRow (int row) const { return row >= 0 && row < getNumRows() ? data.getChildElement (row) : nullptr; }

CPKCDTrackList::ButtonStates CPKCDTrackList::getButtonStates() const
{
    const auto set = static_cast<int> (std::count (checkedTracks.begin(), checkedTracks.end(), true));
    const bool ready = importState == ImportState::DiscReady;
    ButtonStates b;
    // With an empty list both counts are 0, so the button stays off.
    b.selectAll = ready && set != getNumRows();
    b.deselectAll = ready && set > 0;
    b.import = ready && getNumRows() > 0;
    b.eject = importState != ImportState::NoDisc && importState != ImportState::Importing;
    b.cancel = importState != ImportState::Importing;
    b.close = b.cancel;
    return b;
}

CPKCDTrackList::CellState CPKCDTrackList::getCellState (int row) const
{
    if (importState != ImportState::Importing || ! isTrackChecked (row))
        return {};
    // currentTrackNumber counts from 1 and row from 0. With track 3 being ripped, a checked row 2
    // shows the progress, row 0 is done and row 4 waits.
    if (row + 1 == currentTrackNumber)
        return { 2, trackProgress };
    return row + 1 < currentTrackNumber ? CellState { 3, 100 } : CellState { 1, 0 };
}

bool CPKCDTrackList::isCatalogAlbum (int album)
{
    if (album < 0 || album > 1)
        return false;
    // Without a reader, or during a rip, nothing is measured: the answer is true and
    // albumRecognised keeps its value.
    if (cdReader == nullptr || ripRunning())
        return true;
    const int n = cdReader->getNumTracks();
    if (n != getCdCatalogTrackCount (album))
    {
        albumRecognised[static_cast<size_t> (album)] = false;
        return false;
    }
    for (int i = 0; i < n; ++i)
    {
        cdReader->selectTrack (i);
        const double measured = safeDivide (static_cast<double> (cdReader->getLengthFrames()), static_cast<double> (cdReader->getSampleRate()));
        const double reference = parseTimeText (getCdCatalogDuration (album, i));
        // A published "2:57" is 177 s, so 169 to 185 s passes. The negated range also rejects a
        // NaN, for which both comparisons are false. One track outside its range rules the album
        // out.
        if (! (reference - 8.0 <= measured && measured <= reference + 8.0))
        {
            albumRecognised[static_cast<size_t> (album)] = false;
            return false;
        }
    }
    albumRecognised[static_cast<size_t> (album)] = true;
    return true;
}

// The albums have 16 and 14 rows, so the track count alone keeps a disc from matching both.
std::optional<int> CPKCDTrackList::findCatalogAlbum()
{
    if (isCatalogAlbum (0))
        return 0;
    if (isCatalogAlbum (1))
        return 1;
    return std::nullopt;
}
