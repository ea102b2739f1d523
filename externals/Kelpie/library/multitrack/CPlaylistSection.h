/*
 * Wraps a single list of tracks, to which the methods pass their calls.
 */
#pragma once

#include "externals/Kelpie/library/multitrack/CPlaylistTrack.h"

// The material of one channel group: its tracks, side by side over the same span.
class CPlaylistSection
{
public:
    CPlaylistSection() = default;
    virtual ~CPlaylistSection() = default;

    // Assignment and copy construction are off, so a copy has to be asked for with copyFrom.
    CPlaylistSection (const CPlaylistSection&) = delete;
    CPlaylistSection& operator= (const CPlaylistSection&) = delete;

    CPlaylistTrack* addTrack() { return tracks.add(); }
    uint32_t getTrackCount() const noexcept { return tracks.count(); }
    CPlaylistTrack* getTrack (uint32_t index) const noexcept { return tracks.at (index); }
    CPlaylistTrack* getLastTrack() const noexcept { return tracks.last(); }
    void removeLastTrack() { tracks.removeLast(); }
    void clear() { tracks.clear(); }
    void copyFrom (const CPlaylistSection* source);
    // An entry that was added but never given a path does not count.
    bool hasFiles() const;

private:
    PlaylistChildren<CPlaylistTrack> tracks;
};
