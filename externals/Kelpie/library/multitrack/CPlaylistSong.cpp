/*
 * Empties, copies and names a song.
 */
#include "externals/Kelpie/library/multitrack/CPlaylistSong.h"

CPlaylistSong::~CPlaylistSong()
{
    clear();
}

void CPlaylistSong::clear()
{
    sections.clear();
    name.clear();
    markers.clear();
}

void CPlaylistSong::copyFrom (const CPlaylistSong* source)
{
    // Without the check for itself, clear would empty the source before it is copied.
    if (source == nullptr || source == this)
        return;
    clear();
    sections.copyFrom (source->sections);
    markers.copyFrom (source->markers);
}

bool CPlaylistSong::hasFiles() const
{
    return sections.anyHasFiles();
}

uint32_t CPlaylistSong::setName (const wchar_t* text)
{
    // Built before name changes, as text may point into name; null gives an empty name.
    std::wstring copy (text != nullptr ? text : L"");
    name.swap (copy);
    return static_cast<uint32_t> (name.size());
}
