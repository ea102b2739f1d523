#pragma once

#include "externals/Kelpie/library/CBinaryFile64.h"
#include "externals/Kelpie/library/multitrack/CPlaylist.h"

// Frame of a reader of a playlist file format: the file, read only, and the tree a concrete format
// fills from it (clear, then addSong, addSection, addTrack, addFile and set from the top down). No
// format is defined yet.
class CPlaylistFileReadBase : public CBinaryFile64
{
public:
    CPlaylistFileReadBase() : CBinaryFile64 (Mode::read) {}
    // The tree goes first, then the file closes.
    ~CPlaylistFileReadBase() override = default;

    virtual int open (const wchar_t* path) = 0;
    virtual void close() = 0;
    // Fills getPlaylist() from the open file; false when the file does not hold a playlist.
    virtual bool readPlaylist() = 0;

    CPlaylist* getPlaylist() noexcept { return &playlist; }

private:
    CPlaylist playlist;
};
