#include "externals/Kelpie/library/multitrack/CPlaylistFile.h"

void CPlaylistFile::set (const wchar_t* newPath, int64_t newStart, int64_t newEnd)
{
    // Copied before assigning, so a text inside the current path survives, and a failed allocation
    // leaves the positions as they were.
    std::wstring copy (newPath != nullptr ? newPath : L"");
    path.swap (copy);
    start = newStart;
    end = newEnd;
}

void CPlaylistFile::copyFrom (const CPlaylistFile* source)
{
    if (source == nullptr || source == this)
        return;
    set (source->getPath(), source->getStart(), source->getEnd());
}
