/*
 * Puts a 44-byte WAV header in front of the samples the base class records, and rewrites it in
 * place with the real sizes on completion.
 */
#include "common/audio/CPKWavAudioRecorder.h"

#include <cstring>

CPKWavAudioRecorder::CPKWavAudioRecorder (const juce::String& path, double rate, int channels, double maximumMinutes)
    : CPKRawPcmAudioRecorder (path, rate, channels, maximumMinutes, headerBytes, maxDataBytes)
{
    // Called from this body because a virtual call made during the base constructor would not
    // reach the writeHeader below.
    openFile();
}

CPKWavAudioRecorder::~CPKWavAudioRecorder()
{
    // The header is ours: the file must be completed while this part of the object still exists.
    stop();
}

bool CPKWavAudioRecorder::writeHeader (uint64_t dataBytes, bool completed)
{
    const auto channels = static_cast<uint32_t> (getNumChannels());
    const auto rate = static_cast<uint32_t> (getSampleRate());
    uint8_t h[headerBytes] {};
    // Little-endian whatever the host: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
    auto put = [&h] (int offset, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[offset + i] = static_cast<uint8_t> (value >> (8 * i));
    };
    std::memcpy (h, "RIFF", 4);
    // 36 is the header less its first 8 bytes, so 1000 data bytes give 1036.
    put (4, completed ? static_cast<uint32_t> (dataBytes + 36) : 0u, 4);
    std::memcpy (h + 8, "WAVE", 4);
    std::memcpy (h + 12, "fmt ", 4);
    put (16, 16, 4);
    put (20, 1, 2);
    put (22, channels, 2);
    put (24, rate, 4);
    put (28, rate * channels * 2, 4);
    put (32, channels * 2, 2);
    put (34, 16, 2);
    std::memcpy (h + 36, "data", 4);
    put (40, completed ? static_cast<uint32_t> (dataBytes) : 0u, 4);
    const int64_t end = file.isOpen() ? file.tell() : 0;
    if (file.seek (0, 0) != 0)
        return false;
    const bool ok = file.write (h, headerBytes) == headerBytes;
    // With nothing beyond the header, the write has already left the position at byte 44.
    if (end > headerBytes)
        file.seek (end, 0);
    return ok;
}
