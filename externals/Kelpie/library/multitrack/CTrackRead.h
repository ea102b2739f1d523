#pragma once

#include "externals/Kelpie/library/multitrack/CSourceChainRead.h"

#include <string>

class CPlaylistTrack;

// One track of a multitrack song: file segments played one after the other as one source, with one
// rate, one channel count and one timeline from 0. It also writes the segments covering a range, or
// the two halves around a split time, back into playlist tracks in frames of their files. The files'
// markers are gathered into the track's own list, at track time.
class CTrackRead : public CSourceChainRead<CAudioFileReadBase>
{
public:
    CTrackRead() = default;
    ~CTrackRead() override;

    // Replaces the segments by those of the playlist track; false (and an empty track) when a file is
    // missing, no reader takes it, or its rate or channel count is unlike the first's.
    bool open (const CPlaylistTrack* track);
    void close();
    // Appends the segment [start, end) of the file (an end not beyond start: to the file's end).
    bool addFile (const std::wstring& path, int64_t start, int64_t end);
    uint32_t getFileCount() const noexcept { return static_cast<uint32_t> (parts.size()); }
    CAudioFileReadBase* getFile (uint32_t index) const noexcept { return index < parts.size() ? parts[index] : nullptr; }
    // The first reader's format name ("WAV", "AIFF", ...), empty without files.
    const char* getFileType() const;
    // Frames [startFrame, endFrame) of the track (endFrame below startFrame: to the end) as segments.
    void exportRange (CPlaylistTrack* track, int64_t startFrame, int64_t endFrame) const;
    void splitAt (CPlaylistTrack* first, CPlaylistTrack* second, double seconds) const;
    void appendLastFileMarkers();

    bool isOpen() const override { return ! parts.empty(); }
    uint32_t readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset) override;
    uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;
};
