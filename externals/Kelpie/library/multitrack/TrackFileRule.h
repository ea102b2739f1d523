#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a channel group is stored: one audio file per track, side by side. trackCount is numChannels /
// channelsPerTrack (at least 1); channel c of the group is channel c mod channelsPerTrack of track
// c / channelsPerTrack. One track is named base path + extension; more are base path + ".trk" + k +
// extension for k = 1 .. trackCount.
namespace kelpie
{
// Longest name, terminator included, and longest type word or extension.
constexpr size_t trackFileNameLimit = 1024;
constexpr size_t trackFileWordLimit = 15;

// Why a multitrack reader or writer refused or stopped; kept beside their bool and int results.
enum class MultitrackError
{
    none,
    nameTooLong,
    typeWordTooLong,
    extensionTooLong,
    badChannelsPerTrack,
    tooManyParts,
    fileMissing,
    noReader,
    rateUnlikeFirst,
    channelsUnlikeFirst,
    fileExists,
    cannotCreate,
    renameRefused,
    writeFailed
};
const char* describeMultitrackError (MultitrackError e) noexcept;

int getTrackFileCount (uint16_t numChannels, uint16_t channelsPerTrack) noexcept;
// The name of the zero-based track index; false (dst untouched) for an index outside 0 .. trackCount - 1
// or a name over the limit.
bool makeTrackFileName (std::wstring& dst, const std::wstring& basePath, const std::wstring& extension, int trackCount,
                        int index);
// Whether a group can be named at all: a base path, names within the limit, an extension within the
// word limit, and at least 1 channel per track (a group of fewer channels than that is one track).
MultitrackError checkTrackFileGroup (const std::wstring& basePath, const std::wstring& extension, uint16_t numChannels,
                                     uint16_t channelsPerTrack);
// Every name of the group, in track order; empty when checkTrackFileGroup refuses it.
std::vector<std::wstring> trackFileNames (const std::wstring& basePath, const std::wstring& extension,
                                          uint16_t numChannels, uint16_t channelsPerTrack);
// Deletes every file the rule names for the group and nothing else; an empty base path deletes
// nothing. Missing files and names over the limit are passed over, and the next name is tried.
void deleteTrackFiles (const std::wstring& basePath, const std::wstring& extension, uint16_t numChannels,
                       uint16_t channelsPerTrack);
// The name as the operating system takes it (UTF-8).
std::string nativePath (const std::wstring& path);
bool pathExists (const std::wstring& path);
} // namespace kelpie
