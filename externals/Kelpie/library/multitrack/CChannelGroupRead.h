#pragma once

#include "externals/Kelpie/library/multitrack/CMultitrackRead.h"

#include <vector>

class CPlaylistSection;
class CTrackRead;

// One channel group played as one multichannel source: the tracks of a playlist section read side by
// side at one common position, their channels joined in track order into the caller's output
// channels. A mono group is copied to the second output; outputs beyond the group's channels are
// silent, and group channels beyond the outputs are read and dropped. Length and position follow the
// longest track.
class CChannelGroupRead : public CMultitrackRead
{
public:
    CChannelGroupRead() = default;
    ~CChannelGroupRead() override;

    // false (and no tracks) when a track cannot be opened or the tracks' rates differ; the reason in
    // getError.
    bool open (const CPlaylistSection* section);
    void close();
    uint16_t setOutputChannels (uint16_t count) noexcept { return outputChannels = count; }
    uint16_t getOutputChannels() const noexcept { return outputChannels; }
    uint32_t getTrackCount() const noexcept { return static_cast<uint32_t> (tracks.size()); }
    CTrackRead* getTrack (uint32_t index) const noexcept { return index < tracks.size() ? tracks[index] : nullptr; }
    CTrackRead* getTrackAt (uint32_t index) const noexcept { return getTrack (index); }
    // The format name of the first track's first file, empty without tracks.
    const char* getFileType() const;
    const char* getFirstFormatName() const { return getFileType(); }
    void exportRange (CPlaylistSection* section, int64_t startFrame, int64_t endFrame) const;
    void splitAt (CPlaylistSection* first, CPlaylistSection* second, double seconds) const;
    uint32_t getReferenceTrack() const noexcept { return referenceTrack; }

    bool isOpen() const override;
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
    CMarker& getMarker() override;
    CAudioMetaData& getMetaData() override;

private:
    template <typename Sample, typename Read, typename Copy, typename Clear>
    uint32_t readTracks (Sample* const* channels, uint32_t count, uint32_t offset, Read read, Copy copy, Clear clear);

    std::vector<CTrackRead*> tracks;
    std::vector<void*> channelPointers;
    uint16_t outputChannels = 2;
    uint32_t referenceTrack = 0;
};
