#pragma once

#include "externals/Kelpie/library/multitrack/CPlaylistSong.h"

// The in-memory description of multitrack material: songs, each of sections, each of tracks, each of
// file entries. Every node owns the nodes below it; access is by position, removal from the end only,
// and copyFrom is the only way of copying.
class CPlaylist
{
public:
    CPlaylist() = default;
    virtual ~CPlaylist() = default;

    CPlaylist (const CPlaylist&) = delete;
    CPlaylist& operator= (const CPlaylist&) = delete;

    CPlaylistSong* addSong() { return songs.add(); }
    uint32_t getSongCount() const noexcept { return songs.count(); }
    CPlaylistSong* getSong (uint32_t index) const noexcept { return songs.at (index); }
    CPlaylistSong* getLastSong() const noexcept { return songs.last(); }
    void removeLastSong() { songs.removeLast(); }
    void clear() { songs.clear(); }
    void copyFrom (const CPlaylist* source);
    // Whether any file entry anywhere below names a file.
    bool hasFiles() const { return songs.anyHasFiles(); }

private:
    PlaylistChildren<CPlaylistSong> songs;
};
