#pragma once

#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/multitrack/TrackFileRule.h"

#include <string>
#include <vector>

class CAudioFileWriteBase;

// Records one channel group: a multichannel stream written as one audio file per track by the
// track-file rule, presented as one sink. Channels 0 .. channelsPerTrack - 1 of every write go to track
// file 1, the next ones to track file 2, and so on. The group's markers and metadata reach every track
// file when it is finished or closed.
//
// No existing file is replaced: open refuses names that exist, and finish never renames onto one. A
// group is all or nothing: when any track file cannot be created, open removes those it made.
class CChannelGroupWrite : public CAudioRecorderOutput
{
public:
    CChannelGroupWrite (const char* fileType, uint32_t sampleRate, uint16_t bitsPerSample);
    ~CChannelGroupWrite() override;

    // 1 when every track file was created; 0 (nothing left on disk, the reason in getError) otherwise.
    int open (const std::wstring& basePath, const std::wstring& extension, uint16_t numChannels, uint16_t channelsPerTrack);
    // Completes every track file and gives it its name by the rule under the new base path; false when a
    // rename was refused (that file keeps its working name) or the target exists.
    bool finish (const std::wstring& newBasePath, const std::wstring& extension);
    // Completes the files under their current names and releases the writers.
    void close();
    static void deleteFiles (const std::wstring& basePath, const std::wstring& extension, uint16_t numChannels,
                             uint16_t channelsPerTrack);

    int64_t getFileSize() const;
    int64_t getTotalFileSize() const;
    int64_t getLengthFrames() const;
    double getLengthSeconds() const;
    uint32_t getTrackCount() const noexcept { return static_cast<uint32_t> (writers.size()); }
    // The working or final names of the track files, in track order.
    const std::vector<std::wstring>& getTrackFileNames() const noexcept { return names; }

    kelpie::MultitrackError getError() const noexcept { return error; }
    // The file the last error concerns.
    const std::wstring& getErrorPath() const noexcept { return errorPath; }

    void discard() override;
    uint32_t getSampleRate() const override;
    uint16_t getNumChannels() const override;
    uint16_t getBitsPerSample() const override;
    // Each answers the smallest count any track file took, so a short write on one track shows.
    uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) override;
    uint32_t writeInt (int32_t* const* channels, uint32_t frames) override;
    uint32_t writeFloat (float* const* channels, uint32_t frames) override;

private:
    bool addTrackFile (const std::wstring& path, uint16_t channels);
    bool fail (kelpie::MultitrackError e, const std::wstring& path);
    template <typename Sample, typename Write>
    uint32_t distribute (Sample* const* channels, uint32_t count, Write write);

    std::vector<CAudioFileWriteBase*> writers;
    std::vector<void*> channelPointers;
    std::vector<std::wstring> names;
    std::string fileType;
    uint32_t sampleRate;
    uint16_t bitsPerSample;
    kelpie::MultitrackError error = kelpie::MultitrackError::none;
    std::wstring errorPath;
};
