#pragma once

#include "externals/Kelpie/library/multitrack/CMultitrackRead.h"

#include <string>
#include <vector>

class CAudioFileReadBase;
class CPlaylistTrack;

// One track of a multitrack song: file segments played one after the other as one source, with one
// rate, one channel count and one timeline from 0. It also writes the segments covering a range, or
// the two halves around a split time, back into playlist tracks in frames of their files. The files'
// markers are gathered into the track's own list, at track time.
class CTrackRead : public CMultitrackRead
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
    uint32_t getFileCount() const noexcept { return static_cast<uint32_t> (files.size()); }
    CAudioFileReadBase* getFile (uint32_t index) const noexcept { return index < files.size() ? files[index] : nullptr; }
    // The first reader's format name ("WAV", "AIFF", ...), empty without files.
    const char* getFileType() const;
    // Frames [startFrame, endFrame) of the track (endFrame below startFrame: to the end) as segments.
    void exportRange (CPlaylistTrack* track, int64_t startFrame, int64_t endFrame) const;
    void splitAt (CPlaylistTrack* first, CPlaylistTrack* second, double seconds) const;
    void appendLastFileMarkers();

    bool isOpen() const override { return ! files.empty(); }
    uint32_t getSampleRate() const override;
    uint16_t getBitsPerSample() const override;
    uint16_t getNumChannels() const override;
    uint32_t getBitRate() const override;
    int isCompressed() const override;
    int isVariableBitRate() const override;
    int64_t getLengthFrames() const override;
    int64_t getPositionFrames() const override;
    int64_t setPositionFrames (int64_t frame) override;
    uint32_t readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset) override;
    uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;
    CAudioMetaData& getMetaData() override;

private:
    std::vector<CAudioFileReadBase*> files;
    uint32_t currentFile = 0;
};
