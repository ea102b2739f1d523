#pragma once

#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/multitrack/TrackFileRule.h"

#include <memory>
#include <string>

class CChannelGroupWrite;

// Records a multichannel stream as a song: parts in time, each a channel group of track files side by
// side. When the first track file of the part being written grows past the set size, the part is
// finished under its number (base path + ".001" and on) and the next one starts. A song of one part
// keeps the plain names. Markers (song seconds) and tags reach every part as it is finished.
//
// No file is replaced: a part whose numbered names are taken, or whose new files' names exist, stops
// the song with the reason in getError, and every later write returns 0.
class CSongWrite : public CAudioRecorderOutput
{
public:
    static constexpr int maxParts = 99999;

    CSongWrite (const char* fileType, uint32_t sampleRate, uint16_t bitsPerSample, uint16_t numChannels,
                uint16_t channelsPerTrack);
    ~CSongWrite() override;

    // Deletes every file of the song; nothing when no song was opened.
    void discard() override;
    uint32_t getSampleRate() const override;
    uint16_t getNumChannels() const override;
    uint16_t getBitsPerSample() const override;
    uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) override;
    uint32_t writeInt (int32_t* const* channels, uint32_t frames) override;
    uint32_t writeFloat (float* const* channels, uint32_t frames) override;

    // 1, or 0 with the reason in getError (names over the limits, channels per track outside 1 ..
    // channels, a track file that exists or cannot be created).
    virtual int open (const std::wstring& basePath, const std::wstring& extension);
    virtual void close();
    virtual int startPart();
    // 0 when no part is open or the part's files could not take their numbered names.
    virtual int finishPart (bool numbered);

    // Split after the first track file passes max(bytes - 1 MiB, 1 MiB); negative: never split.
    void setMaxPartSize (int64_t bytes) noexcept;
    int64_t getMaxPartSize() const noexcept { return maxPartSize; }
    double getLengthSeconds() const;
    int getPartCount() const noexcept { return partCount; }
    void splitIfNeeded();

    kelpie::MultitrackError getError() const noexcept { return error; }
    const std::wstring& getErrorPath() const noexcept { return errorPath; }

private:
    std::wstring partBase (int part) const;
    int stop (kelpie::MultitrackError e, const std::wstring& path);
    // mostBytes: the most the call can add to the first track file.
    template <typename Write>
    uint32_t writeThrough (Write write, int64_t mostBytes);

    std::string fileType;
    std::unique_ptr<CChannelGroupWrite> groupWriter;
    int partCount = 0;
    std::wstring extension;
    uint32_t sampleRate;
    uint16_t bitsPerSample;
    uint16_t numChannels;
    int64_t maxPartSize = -1;
    uint16_t channelsPerTrack;
    double partStartSeconds = 0.0;
    // The most the first track file can hold now, from its size at the last look and what was handed
    // to it since; -1 when it must be looked at again.
    int64_t sizeBound = -1;
    std::wstring basePath;
    kelpie::MultitrackError error = kelpie::MultitrackError::none;
    std::wstring errorPath;
};
