/*
 * Each player opens its file with one reader, or has none if that fails, and the shared base class
 * turns the player's calls into calls on that reader. The constructor sizes the channel table and
 * the scratch once from the file's channel count, and readFrames() depends on those sizes. The
 * QuickTime and factory players pass their reader through keepAtRate() and ask for its times,
 * while the WAV and AIFF players keep Times::none.
 */
#include "common/player/CPKFileReaderAudioPlayer.h"

#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CQuickTimeFileRead.h"
#include "externals/Kelpie/library/CWavFileRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
template <typename Reader>
std::unique_ptr<CPcmFileReadBase> openWith (const juce::String& path)
{
    auto reader = std::make_unique<Reader>();
    // open() reports success as 0. On any other result the reader is destroyed here and the player
    // starts without one.
    if (reader->open (path.toWideCharPointer()) != 0)
        return nullptr;
    return reader;
}

std::unique_ptr<CPcmFileReadBase> keepAtRate (std::unique_ptr<CPcmFileReadBase> reader, double sampleRate)
{
    // The player's rate is rounded first: a player at 44100.2 takes a 44100 file, but a 48000 file
    // is refused.
    if (reader == nullptr || static_cast<double> (reader->getSampleRate()) != std::round (sampleRate))
        return nullptr;
    return reader;
}

std::unique_ptr<CPcmFileReadBase> openPcmThroughFactory (const juce::String& path)
{
    std::unique_ptr<CAudioFileReadBase> any (createAudioFileReader (path.toWideCharPointer()));
    // When the cast gives null, `any` still owns the reader and deletes it on return.
    auto* pcm = dynamic_cast<CPcmFileReadBase*> (any.get());
    if (pcm == nullptr)
        return nullptr;
    // Without the release both pointers would delete the same reader.
    any.release();
    return std::unique_ptr<CPcmFileReadBase> (pcm);
}

int toInt (int64_t v) noexcept
{
    // -5 gives 0, and anything above 2147483647 gives 2147483647, where a plain cast could turn a
    // long file's count into a wrong or negative one.
    return static_cast<int> (std::clamp<int64_t> (v, 0, std::numeric_limits<int>::max()));
}
} // namespace

CPKFileReaderAudioPlayer::CPKFileReaderAudioPlayer (const juce::String& path, double sampleRate,
                                                    std::unique_ptr<CPcmFileReadBase> opened, Times t)
    : CPKAudioPlayer (path, sampleRate), reader (std::move (opened)), times (t)
{
    // The reader fills one array per file channel; those past the player's two go to scratch.
    const int fileChannels = reader != nullptr ? std::max<int> (1, reader->getNumChannels()) : 1;
    // `opened` has been moved from by now, so the count comes from reader. A mono file still gets
    // an entry for each player channel and no scratch; a six-channel file gets six entries and
    // four blocks of scratch.
    channelPointers.assign (static_cast<size_t> (std::max (fileChannels, numChannels)), nullptr);
    if (fileChannels > numChannels)
        extraStorage.assign (static_cast<size_t> ((fileChannels - numChannels) * blockSize), 0.0f);
}

CPKFileReaderAudioPlayer::~CPKFileReaderAudioPlayer()
{
    // The members are destroyed once this body ends, so reading has to stop while the reader still
    // exists.
    stopReading();
}

double CPKFileReaderAudioPlayer::getPositionSeconds()
{
    return reader != nullptr && times == Times::reader ? reader->getPositionSeconds() : 0.0;
}

double CPKFileReaderAudioPlayer::seekSeconds (double seconds)
{
    // A NaN or infinite time returns 0 without moving the reader.
    if (reader == nullptr || times != Times::reader || ! std::isfinite (seconds))
        return 0.0;
    return reader->setPositionSeconds (std::max (0.0, seconds));
}

double CPKFileReaderAudioPlayer::getLengthSeconds()
{
    return reader != nullptr && times == Times::reader ? reader->getLengthSeconds() : 0.0;
}

double CPKFileReaderAudioPlayer::getBitRate()
{
    if (times == Times::reader)
        return reader != nullptr ? static_cast<double> (reader->getBitRate()) : 0.0;
    // This value needs no reader: at 44100 it is 88200 even when the file did not open.
    return 2.0 * getSampleRate();
}

int CPKFileReaderAudioPlayer::getPositionFrames()
{
    return reader != nullptr ? toInt (reader->getPositionFrames()) : 0;
}

int CPKFileReaderAudioPlayer::seekFrames (int frame)
{
    if (reader == nullptr)
        return 0;
    reader->setPositionFrames (std::max (0, frame));
    // The position is read back, so the caller learns where the reader stands rather than what was
    // asked for.
    return toInt (reader->getPositionFrames());
}

int CPKFileReaderAudioPlayer::getLengthFrames()
{
    return reader != nullptr ? toInt (reader->getLengthFrames()) : 0;
}

int CPKFileReaderAudioPlayer::readFrames (float** buffers, int frames)
{
    if (reader == nullptr || buffers == nullptr || frames <= 0)
        return 0;
    const int fileChannels = static_cast<int> (channelPointers.size());
    int done = 0;
    while (done < frames)
    {
        // The scratch channels hold one block; longer reads go in steps.
        const int step = extraStorage.empty() ? frames - done : std::min (frames - done, blockSize);
        // Set again for each step, because `done` moves the output on while the scratch is
        // overwritten from its start. With two player channels, file channel 2 goes to scratch
        // offset 0 and channel 3 to offset blockSize.
        for (int c = 0; c < fileChannels; ++c)
            channelPointers[static_cast<size_t> (c)] = c < numChannels ? buffers[c] + done : extraStorage.data() + (c - numChannels) * blockSize;
        const int n = static_cast<int> (reader->readFloat (channelPointers.data(), static_cast<uint32_t> (step), 0));
        // The reader fills one channel of a mono file, so just the frames of this step are copied
        // to the other.
        if (reader->getNumChannels() == 1)
            std::memcpy (buffers[1] + done, buffers[0] + done, sizeof (float) * static_cast<size_t> (std::max (n, 0)));
        done += std::max (n, 0);
        // A short step means the end of the file or a failed read; a negative count was added as
        // 0, so the frames read before it still count.
        if (n < step)
            break;
    }
    return done;
}

CPKWavAudioPlayer::CPKWavAudioPlayer (const juce::String& path, double sampleRate)
    : CPKFileReaderAudioPlayer (path, sampleRate, openWith<CWavFileRead> (path))
{
}

CPKWavAudioPlayer::~CPKWavAudioPlayer()
{
    // Runs before the base destructors, so reading stops while the object is still whole; the
    // other players do the same.
    stopReading();
}

CPKAiffAudioPlayer::CPKAiffAudioPlayer (const juce::String& path, double sampleRate)
    : CPKFileReaderAudioPlayer (path, sampleRate, openWith<CAiffFileRead> (path))
{
}

CPKAiffAudioPlayer::~CPKAiffAudioPlayer()
{
    stopReading();
}

CPKQTAudioPlayer::CPKQTAudioPlayer (const juce::String& path, double sampleRate)
    : CPKFileReaderAudioPlayer (path, sampleRate, keepAtRate (openWith<CQuickTimeFileRead> (path), sampleRate), Times::reader)
{
}

CPKQTAudioPlayer::~CPKQTAudioPlayer()
{
    stopReading();
}

// keepAtRate() accepts null, so a file the factory refuses or does not open as PCM ends as a
// player without a reader.
CPKPcmAudioPlayer::CPKPcmAudioPlayer (const juce::String& path, double sampleRate)
    : CPKFileReaderAudioPlayer (path, sampleRate, keepAtRate (openPcmThroughFactory (path), sampleRate), Times::reader)
{
}

CPKPcmAudioPlayer::~CPKPcmAudioPlayer()
{
    stopReading();
}
