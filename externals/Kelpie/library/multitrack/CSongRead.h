#pragma once

#include "externals/Kelpie/library/multitrack/CSourceChainRead.h"

#include <vector>

class CChannelGroupRead;
class CPlaylist;
class CPlaylistSong;

// One multitrack song as one source: a channel group per section of a playlist song, played one after
// the other on one timeline from 0, with one marker list in song seconds. It also writes pieces of the
// song back into the playlist model: a range, the two halves around a time, or one song per span
// between its markers.
class CSongRead : public CSourceChainRead<CChannelGroupRead>
{
public:
    CSongRead() = default;
    ~CSongRead() override;

    // false (no groups, no markers; the reason in getError) when a section cannot be opened or the
    // sections' rates differ. Markers come from the groups' files or from the playlist song.
    bool open (const CPlaylistSong* song, bool markersFromGroups);
    void close();
    uint32_t getGroupCount() const noexcept { return static_cast<uint32_t> (parts.size()); }
    CChannelGroupRead* getGroup (uint32_t index) const noexcept { return index < parts.size() ? parts[index] : nullptr; }
    const char* getFileType() const;
    uint16_t setOutputChannels (uint16_t count);
    void exportRange (CPlaylistSong* song, int64_t startFrame, int64_t endFrame) const;
    void splitAt (CPlaylistSong* first, CPlaylistSong* second, double seconds) const;
    void splitAtMarkers (CPlaylist* playlist);
    void collectGroupMarkers();

    bool isOpen() const override;
    uint32_t readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset) override;
    uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;

private:
    uint16_t outputChannels = 2;
};
