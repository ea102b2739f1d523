/*
 * Copies the songs of another playlist; a null source changes nothing.
 */
#include "externals/Kelpie/library/multitrack/CPlaylist.h"

void CPlaylist::copyFrom (const CPlaylist* source)
{
    if (source != nullptr)
        songs.copyFrom (source->songs);
}
