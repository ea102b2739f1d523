/*
 * Frames are read straight from the file's bytes and turned into floats, one array per channel.
 * Length, position and seeks are all worked out from byte offsets, so reading relies on the stream
 * standing on a frame boundary, which readFrames() restores after a torn frame. The stream is kept
 * only if it opened, and a null stream gives 0 throughout.
 */
#include "common/player/CPKRawPcmAudioPlayer.h"

#include <algorithm>
#include <limits>

CPKRawPcmAudioPlayer::CPKRawPcmAudioPlayer (const juce::String& path, double sampleRate, int flagValue)
    : CPKAudioPlayer (path, sampleRate), flag (flagValue)
{
    auto opened = std::make_unique<juce::FileInputStream> (juce::File (path));
    if (opened->openedOk())
        stream = std::move (opened);
}

CPKRawPcmAudioPlayer::~CPKRawPcmAudioPlayer()
{
    stopReading();
}

int CPKRawPcmAudioPlayer::getLengthFrames()
{
    if (stream == nullptr)
        return 0;
    // The division drops a torn last frame: 10 bytes are 2 frames. The limit is applied before the
    // cast to int.
    return static_cast<int> (std::min<int64_t> (stream->getTotalLength() / frameBytes, std::numeric_limits<int>::max()));
}

int CPKRawPcmAudioPlayer::getPositionFrames()
{
    return stream != nullptr ? static_cast<int> (std::min<int64_t> (stream->getPosition() / frameBytes, std::numeric_limits<int>::max())) : 0;
}

int CPKRawPcmAudioPlayer::seekFrames (int frame)
{
    if (stream == nullptr)
        return 0;
    const int at = std::clamp (frame, 0, getLengthFrames());
    // Widened before multiplying, as the byte offset of a frame above 536870911 does not fit in an
    // int.
    stream->setPosition (static_cast<int64_t> (at) * frameBytes);
    return getPositionFrames();
}

int CPKRawPcmAudioPlayer::readFrames (float** buffers, int frames)
{
    if (stream == nullptr || buffers == nullptr || frames <= 0)
        return 0;
    // Whole frames only: a torn last frame at the end of the file is not delivered.
    bytes.resize (static_cast<size_t> (frames) * frameBytes);
    const int got = std::max (0, stream->read (bytes.data(), static_cast<int> (bytes.size())));
    const int n = got / frameBytes;
    // With 10 bytes read, 2 frames are delivered and the stream goes back 2 bytes, so the next
    // read starts on a left sample.
    if (got % frameBytes != 0)
        stream->setPosition (stream->getPosition() - got % frameBytes);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < numChannels; ++c)
        {
            const uint8_t* b = bytes.data() + (i * numChannels + c) * 2;
            // Built byte by byte, so the host's byte order does not matter. Bytes 00 80 give
            // -32768 and so -1.0; FF 7F give 32767, just under 1.0.
            const auto s = static_cast<int16_t> (static_cast<uint16_t> (b[0] | (b[1] << 8)));
            buffers[c][i] = static_cast<float> (s) * (1.0f / 32768.0f);
        }
    return n;
}
