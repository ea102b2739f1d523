/*
 * Passes copying and the file check on to the track list; a null source changes nothing.
 */
#include "externals/Kelpie/library/multitrack/CPlaylistSection.h"

void CPlaylistSection::copyFrom (const CPlaylistSection* source)
{
    if (source != nullptr)
        tracks.copyFrom (source->tracks);
}

bool CPlaylistSection::hasFiles() const
{
    return tracks.anyHasFiles();
}
