#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

class CWindowsMediaFileRead;

// The reading side of the music player's Windows Media file player: a Windows Media (or MP3) file
// decoded to 16-bit stereo PCM at the player's rate and handed out as float frames (sample x 2^-15),
// one decoded sample at a time; seeks by frame or by time; length, position, bit rate and tag texts
// from the file's header attributes. The player family's Windows Media member forwards its format
// operations here.
//
// Runs on the player's reader thread and its owner's thread, never on the audio thread: decoding
// reads the file.
class CPKWMAudioReader
{
public:
    // The reader, or null when the file does not open or offers no 16-bit stereo output at the
    // sample rate (truncated to whole hertz).
    static std::unique_ptr<CPKWMAudioReader> create (const juce::String& path, double sampleRate);
    ~CPKWMAudioReader();

    CPKWMAudioReader (const CPKWMAudioReader&) = delete;
    CPKWMAudioReader& operator= (const CPKWMAudioReader&) = delete;

    bool isOpen() const noexcept { return opened; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Up to frames frames into the two buffers (left, right); fewer only at the end, then 0.
    int readFrames (float** channels, int frames);
    // Both seeks drop what the sample buffer still holds, so the next frames are those of the new
    // position. seekFrames answers the frame it was given; seekSeconds the position reached, in seconds.
    int seekFrames (int frame);
    double seekSeconds (double seconds);
    // From the time stamp of the last sample fetched.
    int getPositionFrames() const;
    double getPositionSeconds() const;
    // From the file's duration; 0 when it declares none.
    int getLengthFrames() const;
    double getLengthSeconds() const;
    // Bits per second; 0 when the file declares no rate.
    double getBitRate() const;
    // The header attribute of an attribute number (1 album, 2 album artist, 3 author, 4 tempo, 6
    // category, 8 composer, 11 description, 16 genre, 17 grouping, 22 rating, 23 title, 26 original
    // release time, 30 file size, 39 track, 40 year); 5 gives the bit rate as "<kbit/s> kbps"; every
    // other number the empty text.
    juce::String getText (int attribute) const;
    // The player's sample rate, whatever is asked.
    double mapTime (double) const noexcept { return sampleRate; }

    // 100 ns units of the last sample fetched.
    uint64_t getLastSampleTime() const noexcept { return lastSampleTime; }

    // Frames one decoded sample holds at most.
    static constexpr int sampleFrames = 2048;

private:
    CPKWMAudioReader (std::unique_ptr<CWindowsMediaFileRead> reader, double sampleRate);

    // The next decoded sample into the buffer; false at the end of the stream or on a failure.
    bool fetchSample();
    uint64_t timeOfFrame (int64_t frame) const noexcept;

    std::unique_ptr<CWindowsMediaFileRead> reader;
    const double sampleRate;
    bool opened = false;
    // One decoded sample: interleaved 16-bit stereo, as the player hands it out.
    std::vector<int16_t> sampleBuffer;
    int framesInBuffer = 0;
    int readOffset = 0;
    uint64_t lastSampleTime = 0;
    std::vector<int32_t> decodeStorage;
};
