/*
 * Builds the two album tables from fixed duration lists and answers lookups in them by album and
 * track, both counted from 0. The getters for a track's values go through field, which finds the
 * row and applies a small function to it, or gives an empty value when there is no such row. The
 * tables are made at the first lookup and do not change afterwards.
 */
#include "common/import/CPKCdCatalog.h"

#include <vector>

namespace
{
// The texts of the published albums belong to their publisher; the program carries neutral names
// in their place. The durations and row counts are the albums' own: recognition depends on them.
const char* const albumNames[] = { "Play-Along Album 1", "Play-Along Album 2" };
// One entry per disc track, in disc order. The number of entries has to agree with the row count
// passed in catalog(), and the last one belongs to the tuning track.
const char* const durations0[] = { "2:57", "4:11", "4:09", "6:47", "5:24", "2:52", "2:47", "5:52",
                                   "6:26", "7:30", "9:14", "3:35", "2:20", "3:45", "4:31", "0:26" };
const char* const durations1[] = { "2:48", "4:13", "5:03", "3:36", "4:16", "3:43", "4:47",
                                   "7:55", "3:16", "4:52", "5:50", "5:01", "4:50", "0:26" };

// Reads exactly `rows` entries from `durations`; the pointer carries no length, so a larger count
// would read past the array. The four number fields are not set here and keep their default of 0.
std::vector<CPKCdCatalogTrack> makeAlbum (int album, const char* const* durations, int rows)
{
    std::vector<CPKCdCatalogTrack> tracks;
    for (int i = 0; i < rows; ++i)
    {
        CPKCdCatalogTrack t;
        const bool tuning = i == rows - 1;
        t.title = tuning ? juce::String ("Tuning") : "Track " + juce::String (i + 1);
        // Album 0 gets guitarists 1 and 2, album 1 gets 3 and 4.
        t.guitarists = tuning ? juce::String() : "Guitarist " + juce::String (album * 2 + 1) + ", Guitarist " + juce::String (album * 2 + 2);
        t.artist = tuning ? juce::String() : "Play-Along Band " + juce::String (album + 1);
        t.album = albumNames[album];
        t.duration = durations[i];
        t.year = album == 0 ? "2008" : "2009";
        t.genre = tuning ? juce::String() : juce::String ("Rock");
        tracks.push_back (t);
    }
    return tracks;
}

const std::vector<CPKCdCatalogTrack>& catalog (int album)
{
    // Function-local statics are built once, even if two threads make the first call together, and
    // live until the program ends. That is why row() can hand out pointers into them.
    static const std::vector<CPKCdCatalogTrack> albums[2] = { makeAlbum (0, durations0, 16), makeAlbum (1, durations1, 14) };
    static const std::vector<CPKCdCatalogTrack> none;
    // Any other album index gets the empty table, which makes its track count 0 and each row
    // lookup null.
    return album == 0 || album == 1 ? albums[album] : none;
}

const CPKCdCatalogTrack* row (int album, int track)
{
    const auto& rows = catalog (album);
    return track >= 0 && track < static_cast<int> (rows.size()) ? &rows[static_cast<size_t> (track)] : nullptr;
}

// The return type is whatever `f` gives for a track, and the fallback is that type's empty value:
// an empty string for the texts, 0 for the numbers. The lambdas below return by value, so callers
// get their own copy.
template <typename F>
auto field (int album, int track, F f) -> decltype (f (CPKCdCatalogTrack {}))
{
    const auto* r = row (album, track);
    return r != nullptr ? f (*r) : decltype (f (CPKCdCatalogTrack {})) {};
}
} // namespace

int getCdCatalogTrackCount (int album) { return static_cast<int> (catalog (album).size()); }
juce::String getCdCatalogAlbumName (int album) { return album == 0 || album == 1 ? albumNames[album] : ""; }
juce::String getCdCatalogTitle (int a, int t) { return field (a, t, [] (const auto& r) { return r.title; }); }
juce::String getCdCatalogGuitarists (int a, int t) { return field (a, t, [] (const auto& r) { return r.guitarists; }); }
juce::String getCdCatalogArtist (int a, int t) { return field (a, t, [] (const auto& r) { return r.artist; }); }
juce::String getCdCatalogAlbum (int a, int t) { return field (a, t, [] (const auto& r) { return r.album; }); }
juce::String getCdCatalogDuration (int a, int t) { return field (a, t, [] (const auto& r) { return r.duration; }); }
juce::String getCdCatalogYear (int a, int t) { return field (a, t, [] (const auto& r) { return r.year; }); }
juce::String getCdCatalogGenre (int a, int t) { return field (a, t, [] (const auto& r) { return r.genre; }); }
int getCdCatalogTrackNumber (int a, int t) { return field (a, t, [] (const auto& r) { return r.trackNumber; }); }
int getCdCatalogTotalTracks (int a, int t) { return field (a, t, [] (const auto& r) { return r.totalTracks; }); }
int getCdCatalogDiscNumber (int a, int t) { return field (a, t, [] (const auto& r) { return r.discNumber; }); }
int getCdCatalogTotalDiscs (int a, int t) { return field (a, t, [] (const auto& r) { return r.totalDiscs; }); }
