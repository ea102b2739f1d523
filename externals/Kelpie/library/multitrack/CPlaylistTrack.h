#pragma once

#include "externals/Kelpie/library/multitrack/CPlaylistFile.h"
#include "externals/Kelpie/library/multitrack/PlaylistChildren.h"

// One track of a channel group: its file entries in playing order, each right after the previous.
class CPlaylistTrack
{
public:
    CPlaylistTrack() = default;
    virtual ~CPlaylistTrack() = default;

    CPlaylistTrack (const CPlaylistTrack&) = delete;
    CPlaylistTrack& operator= (const CPlaylistTrack&) = delete;

    // A new entry: empty path, start 0, end -1.
    CPlaylistFile* addFile() { return files.add(); }
    uint32_t getFileCount() const noexcept { return files.count(); }
    CPlaylistFile* getFile (uint32_t index) const noexcept { return files.at (index); }
    CPlaylistFile* getLastFile() const noexcept { return files.last(); }
    void removeLastFile() { files.removeLast(); }
    void clear() { files.clear(); }
    // Deep copy; a copy onto itself changes nothing.
    void copyFrom (const CPlaylistTrack* source);
    // Whether any entry names a file.
    bool hasFiles() const;

private:
    PlaylistChildren<CPlaylistFile> files;
};
