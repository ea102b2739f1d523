/*
 * Turns a base path, an extension and two channel counts into the names of a group's track files,
 * and checks, lists or deletes the files so named. makeTrackFileName is the one place a name is
 * built, and getTrackFileCount the one place the number of tracks is worked out, so checking,
 * listing and deleting agree on the names. Names stay wide strings until nativePath converts them
 * for a system call.
 */
#include "externals/Kelpie/library/multitrack/TrackFileRule.h"

#include "externals/Kelpie/library/util/UnicodeUtil.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace kelpie
{
const char* describeMultitrackError (MultitrackError e) noexcept
{
    switch (e)
    {
        case MultitrackError::none: return "no error";
        case MultitrackError::nameTooLong: return "a file name is longer than 1023 characters";
        case MultitrackError::typeWordTooLong: return "the file type word is longer than 15 characters";
        case MultitrackError::extensionTooLong: return "the extension is longer than 15 characters";
        case MultitrackError::badChannelsPerTrack: return "channels per track must be at least 1";
        case MultitrackError::tooManyParts: return "a song cannot have more than 99999 parts";
        case MultitrackError::fileMissing: return "a file is missing";
        case MultitrackError::noReader: return "no reader accepts a file";
        case MultitrackError::rateUnlikeFirst: return "a file's sample rate is unlike the first file's";
        case MultitrackError::channelsUnlikeFirst: return "a file's channel count is unlike the first file's";
        case MultitrackError::fileExists: return "a file of that name exists already";
        case MultitrackError::cannotCreate: return "a file cannot be created";
        case MultitrackError::renameRefused: return "a file cannot be renamed";
        case MultitrackError::writeFailed: return "a write failed";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "unknown error";
}

// 8 channels at 2 per track give 4 files; 1 channel at 2 per track divides to 0 and is raised to
// 1.
int getTrackFileCount (uint16_t numChannels, uint16_t channelsPerTrack) noexcept
{
    // Keeps the division below from dividing by zero; with a count of 0 no index is valid and
    // callers' loops do not run.
    if (channelsPerTrack == 0)
        return 0;
    const int n = numChannels / channelsPerTrack;
    return n == 0 ? 1 : n;
}

// With base path "take" and extension ".wav", a count of 1 gives "take.wav", while index 2 of 3
// gives "take.trk3.wav": the index counts from 0, the number in the name from 1.
bool makeTrackFileName (std::wstring& dst, const std::wstring& basePath, const std::wstring& extension, int trackCount,
                        int index)
{
    if (index < 0 || index >= trackCount)
        return false;
    std::wstring name = basePath;
    if (trackCount >= 2)
        name += L".trk" + std::to_wstring (index + 1);
    name += extension;
    // The added 1 is the terminator, so 1023 characters is the longest name that passes.
    if (name.size() + 1 > trackFileNameLimit)
        return false;
    // The name is built aside and swapped in only once it has passed, which leaves dst as it was
    // on failure.
    dst.swap (name);
    return true;
}

MultitrackError checkTrackFileGroup (const std::wstring& basePath, const std::wstring& extension, uint16_t numChannels,
                                     uint16_t channelsPerTrack)
{
    // Fewer channels than one track holds still make one whole track: the count says so.
    if (channelsPerTrack == 0)
        return MultitrackError::badChannelsPerTrack;
    if (extension.size() > trackFileWordLimit)
        return MultitrackError::extensionTooLong;
    const int count = getTrackFileCount (numChannels, channelsPerTrack);
    // The last track has the highest number and so the longest name: if it fits, the others fit
    // too. An empty base path is reported as nameTooLong as well.
    std::wstring last;
    if (basePath.empty() || ! makeTrackFileName (last, basePath, extension, count, count - 1))
        return MultitrackError::nameTooLong;
    return MultitrackError::none;
}

std::vector<std::wstring> trackFileNames (const std::wstring& basePath, const std::wstring& extension,
                                          uint16_t numChannels, uint16_t channelsPerTrack)
{
    std::vector<std::wstring> names;
    if (checkTrackFileGroup (basePath, extension, numChannels, channelsPerTrack) != MultitrackError::none)
        return names;
    const int count = getTrackFileCount (numChannels, channelsPerTrack);
    names.resize (static_cast<size_t> (count));
    // The result can be ignored here, because the check above has already shown that the longest
    // name fits.
    for (int k = 0; k < count; ++k)
        makeTrackFileName (names[static_cast<size_t> (k)], basePath, extension, count, k);
    return names;
}

void deleteTrackFiles (const std::wstring& basePath, const std::wstring& extension, uint16_t numChannels,
                       uint16_t channelsPerTrack)
{
    // Every name the rule gives is tried, whatever the writer would refuse to open; a name over the
    // limit names no file. An empty base path names files beside whatever folder the program runs
    // in, none of them the group's.
    if (basePath.empty())
        return;
    const int count = getTrackFileCount (numChannels, channelsPerTrack);
    for (int k = 0; k < count; ++k)
        if (std::wstring name; makeTrackFileName (name, basePath, extension, count, k))
            ::unlink (nativePath (name).c_str());
}

std::string nativePath (const std::wstring& path)
{
    // Room for four UTF-8 bytes per wide character, and some over for the terminator: a path of 3
    // characters gets 17 bytes. The string is then cut to the length the conversion returns.
    std::string out (4 * (path.size() + 1) + 1, '\0');
    out.resize (wideToNarrow (path.c_str(), out.data(), out.size()));
    return out;
}

bool pathExists (const std::wstring& path)
{
    // lstat looks at a link itself, so a symbolic link whose target is gone still counts as an
    // existing name.
    struct stat st {};
    return ::lstat (nativePath (path).c_str(), &st) == 0;
}
} // namespace kelpie
