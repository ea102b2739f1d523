#pragma once

#include "common/player/CPKAudioPlayer.h"

#include <memory>
#include <vector>

class CPcmFileReadBase;

// A player over one of the audio library's PCM file readers: the reader's position, locate, length
// and float frames. A mono file plays on both channels; channels past the second are read and left
// out. Without a reader (the file did not open) every read, seek and length is 0.
class CPKFileReaderAudioPlayer : public CPKAudioPlayer
{
public:
    ~CPKFileReaderAudioPlayer() override;

    // 0 for the WAV and AIFF players; the reader's own times and bit rate for the others.
    double getPositionSeconds() override;
    double seekSeconds (double seconds) override;
    double getLengthSeconds() override;
    bool isOpen() const override { return reader != nullptr; }
    int getPositionFrames() override;
    int seekFrames (int frame) override;
    int getLengthFrames() override;
    double getBitRate() override;
    int readFrames (float** buffers, int frames) override;

protected:
    enum class Times
    {
        none,
        reader
    };
    // `opened` is null when the file did not open as this format.
    CPKFileReaderAudioPlayer (const juce::String& path, double sampleRate, std::unique_ptr<CPcmFileReadBase> opened,
                              Times times = Times::none);

private:
    std::unique_ptr<CPcmFileReadBase> reader;
    const Times times;
    std::vector<float> extraStorage;
    std::vector<float*> channelPointers;
};

// WAV files through the library's WAV reader.
class CPKWavAudioPlayer : public CPKFileReaderAudioPlayer
{
public:
    CPKWavAudioPlayer (const juce::String& path, double sampleRate);
    ~CPKWavAudioPlayer() override;
};

// AIFF files through the library's AIFF reader.
class CPKAiffAudioPlayer : public CPKFileReaderAudioPlayer
{
public:
    CPKAiffAudioPlayer (const juce::String& path, double sampleRate);
    ~CPKAiffAudioPlayer() override;
};

// Compressed songs the QuickTime reader takes (MPEG-4 with AAC or Apple Lossless, MP3).
// The ring plays frames at the player's rate, so a file at any other rate is refused rather than
// played at the wrong speed and pitch.
class CPKQTAudioPlayer : public CPKFileReaderAudioPlayer
{
public:
    CPKQTAudioPlayer (const juce::String& path, double sampleRate);
    ~CPKQTAudioPlayer() override;
};

// Whatever else the audio library's reader factory opens as PCM (FLAC, Ogg, Opus, encodings the WAV
// and AIFF readers refuse); DSD files and files at another rate than the player's are refused.
class CPKPcmAudioPlayer : public CPKFileReaderAudioPlayer
{
public:
    CPKPcmAudioPlayer (const juce::String& path, double sampleRate);
    ~CPKPcmAudioPlayer() override;
};
