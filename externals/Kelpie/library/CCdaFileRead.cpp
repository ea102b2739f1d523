/*
 * Finds the disc image beside the track file, opens it through the CD reader, then reads the track
 * number from the track file and narrows the range to that track. The order matters: the number
 * can be checked only against the drive of a disc already open. Failures after the disc has opened
 * go through close, so neither the disc nor a track number is left behind.
 */
#include "externals/Kelpie/library/CCdaFileRead.h"

#include "externals/Kelpie/library/util/PathUtil.h"

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "externals/Kelpie/library/util/UnicodeUtil.h"

namespace
{
// The disc image in the track file's folder, if any.
std::wstring discForFolder (const wchar_t* path)
{
    std::vector<wchar_t> folder (std::wcslen (path) + 2, 0);
    kelpie::getFolderPath (path, folder.data());
    std::vector<char> narrow (folder.size() * 4 + 4, 0);
    kelpie::wideToNarrow (folder.data(), narrow.data(), narrow.size());
    std::string dir = narrow.data();
    if (dir.empty())
        dir = "./";
    DIR* d = ::opendir (dir.c_str());
    if (d == nullptr)
        return {};
    std::string found;
    while (dirent* e = ::readdir (d))
    {
        const std::string n = e->d_name;
        // The size test keeps a file named just ".cue" out. readdir gives no fixed order, so the
        // smallest name is taken: with "b.cue" and "a.cue", it is "a.cue" on every run.
        if (n.size() > 4 && (n.compare (n.size() - 4, 4, ".cue") == 0 || n.compare (n.size() - 4, 4, ".CUE") == 0)
            && (found.empty() || n < found))
            found = n;
    }
    ::closedir (d);
    if (found.empty())
        return {};
    const std::string full = dir + found;
    std::vector<wchar_t> w (full.size() + 1, 0);
    kelpie::narrowToWide (full.c_str(), w.data(), w.size());
    return w.data();
}
} // namespace

CCdaFileRead::~CCdaFileRead() { close(); }

void CCdaFileRead::close()
{
    CAudioCDRead::close();
    if (CBinaryFile64::isOpen())
        CBinaryFile64::close();
    trackNumber = 0;
}

int CCdaFileRead::open (const wchar_t* path)
{
    close();
    if (path == nullptr)
        return openCannotOpen;
    const std::wstring disc = discForFolder (path);
    if (disc.empty() || CAudioCDRead::open (disc.c_str()) != openOk)
        return openCannotOpen;
    if (CBinaryFile64::open (path) < 0)
    {
        close();
        return openCannotOpen;
    }
    char id[4], form[4];
    // The comma operator steps over the 4-byte RIFF size between the two IDs; && stops the reads
    // as soon as one falls short.
    const bool headerRead = read (id, 4) == 4 && (readUInt (4), read (form, 4) == 4);
    if (! headerRead || std::memcmp (id, "RIFF", 4) != 0 || std::memcmp (form, "CDDA", 4) != 0)
    {
        close();
        return openNotThisType;
    }
    const uint32_t chunk = findChunk ("fmt ", -1);
    // The total includes the 8-byte chunk header, so the body must have at least 24 bytes; only
    // its first 4 are used here.
    if (chunk < 8 + 24)
    {
        close();
        return openUnsupported;
    }
    seekRelative (8);
    readUInt (2); // version
    const int track = static_cast<int> (readUInt (2));
    // A track number the disc does not have must not select a range past the table.
    const int tracks = getDrive()->getNumTracks();
    if (track < 1 || track > tracks || ! getDrive()->isTrackAudio (track - 1))
    {
        close();
        return openUnsupported;
    }
    trackNumber = track;
    // Track numbers count from 1 and the table from 0: track 2 runs from entry 1 to entry 2. For
    // the last track the end is the entry one past the last track.
    const int64_t start = getTrackStartFrame (track - 1) - discStart;
    const int64_t end = getTrackStartFrame (track) - discStart;
    setRange (start, end);
    return openOk;
}

int64_t CCdaFileRead::getRangeStartFrames() const
{
    return trackNumber > 0 ? rangeStart - getTrackStartFrame (trackNumber - 1) : 0;
}
