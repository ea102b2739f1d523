#pragma once

#include <juce_core/juce_core.h>

// The built-in catalogue of the two play-along albums that the CD importer recognises by their
// track layout: per album one row per disc track, in disc order, the last row a 26-second tuning
// track. Album indexes other than 0 and 1 give empty texts and 0; the track index is the caller's
// to keep within getCdCatalogTrackCount.
struct CPKCdCatalogTrack
{
    juce::String title;
    juce::String guitarists; // joined with ", "; empty on the tuning row
    juce::String artist;     // empty on the tuning row
    juce::String album;
    juce::String duration; // "m:ss", the published length: what recognition compares
    juce::String year;
    juce::String genre; // empty on the tuning row
    int32_t trackNumber = 0;
    int32_t totalTracks = 0;
    int32_t discNumber = 0;
    int32_t totalDiscs = 0;
};

int getCdCatalogTrackCount (int album);
juce::String getCdCatalogAlbumName (int album);
juce::String getCdCatalogTitle (int album, int track);
juce::String getCdCatalogGuitarists (int album, int track);
juce::String getCdCatalogArtist (int album, int track);
juce::String getCdCatalogAlbum (int album, int track);
juce::String getCdCatalogDuration (int album, int track);
juce::String getCdCatalogYear (int album, int track);
juce::String getCdCatalogGenre (int album, int track);
int getCdCatalogTrackNumber (int album, int track);
int getCdCatalogTotalTracks (int album, int track);
int getCdCatalogDiscNumber (int album, int track);
int getCdCatalogTotalDiscs (int album, int track);
