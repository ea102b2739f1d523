#pragma once

#include "externals/Kelpie/library/CBinaryFile64.h"
#include "externals/Kelpie/library/multitrack/CPlaylist.h"

// Frame of a writer of a playlist file format: the file, written, and the tree a concrete format
// stores, walking it with each level's count and index operations. No format is defined yet.
class CPlaylistFileWriteBase : public CBinaryFile64
{
public:
    CPlaylistFileWriteBase() : CBinaryFile64 (Mode::write) {}
    ~CPlaylistFileWriteBase() override = default;

    virtual int create (const wchar_t* path) = 0;
    virtual int close() = 0;
    // Stores getPlaylist() in the open file; false when a write failed.
    virtual bool writePlaylist() = 0;

    CPlaylist* getPlaylist() noexcept { return &playlist; }

private:
    CPlaylist playlist;
};
