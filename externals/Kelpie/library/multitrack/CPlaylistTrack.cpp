/*
 * Copies a track's entries and checks them for paths; a null source leaves the track as it is.
 */
#include "externals/Kelpie/library/multitrack/CPlaylistTrack.h"

void CPlaylistTrack::copyFrom (const CPlaylistTrack* source)
{
    if (source != nullptr)
        files.copyFrom (source->files);
}

bool CPlaylistTrack::hasFiles() const
{
    bool any = false;
    for (uint32_t i = 0; i < files.count(); ++i)
        if (files.at (i)->hasPath())
            any = true;
    return any;
}
