#pragma once

#include <cstdint>
#include <string>

// One segment of one audio file in a playlist track: the file's path and the frames from start up to,
// not including, end (end -1, or any end not beyond start, plays to the end of the file's data).
// Stores what it is given; neither opens nor checks the file.
class CPlaylistFile
{
public:
    CPlaylistFile() = default;
    virtual ~CPlaylistFile() = default;

    CPlaylistFile (const CPlaylistFile&) = delete;
    CPlaylistFile& operator= (const CPlaylistFile&) = delete;

    // The text may be the entry's own path.
    void set (const wchar_t* path, int64_t start, int64_t end);
    const wchar_t* getPath() const noexcept { return path.c_str(); }
    int64_t getStart() const noexcept { return start; }
    int64_t getEnd() const noexcept { return end; }
    bool hasPath() const noexcept { return ! path.empty(); }
    void copyFrom (const CPlaylistFile* source);

private:
    std::wstring path;
    int64_t start = 0;
    int64_t end = -1;
};
