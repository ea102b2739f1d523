#pragma once

#include "externals/Kelpie/library/CMarker.h"
#include "externals/Kelpie/library/multitrack/CPlaylistSection.h"

#include <string>

// One song, or one span of a song: its sections one after another in time, a name and its marker
// positions in seconds.
class CPlaylistSong
{
public:
    CPlaylistSong() = default;
    virtual ~CPlaylistSong();

    CPlaylistSong (const CPlaylistSong&) = delete;
    CPlaylistSong& operator= (const CPlaylistSong&) = delete;

    CPlaylistSection* addSection() { return sections.add(); }
    uint32_t getSectionCount() const noexcept { return sections.count(); }
    CPlaylistSection* getSection (uint32_t index) const noexcept { return sections.at (index); }
    CPlaylistSection* getLastSection() const noexcept { return sections.last(); }
    void removeLastSection() { sections.removeLast(); }
    // Sections, then the name, then the markers.
    void clear();
    // Sections and markers; the name is not carried over (the copy's is empty). A copy onto itself
    // changes nothing.
    void copyFrom (const CPlaylistSong* source);
    bool hasFiles() const;
    CMarker* getMarkers() noexcept { return &markers; }
    const CMarker* getMarkers() const noexcept { return &markers; }
    const wchar_t* getName() const noexcept { return name.c_str(); }
    // The text may be the song's own name; answers the new length.
    uint32_t setName (const wchar_t* text);

private:
    PlaylistChildren<CPlaylistSection> sections;
    std::wstring name;
    CMarker markers;
};
