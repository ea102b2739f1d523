/*
 * Records audio to a file without making the audio side wait for the disk. pushSamples puts frames
 * into a ring, and the recorder's own thread takes them out in blocks and hands them to write. The
 * file grows under a temporary name beside the destination; stop lets the thread empty the ring,
 * and finish then closes the file and moves it into place. Atomic flags carry limits and write
 * errors between the two sides, while finishLock guards the final outcome that getFilePath and
 * getErrorText report.
 */
#include "common/audio/CPKAudioRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
int64_t maximumFrames (double minutes, double rate)
{
    // A result of 0 means no limit to pushSamples. The negated comparisons also catch NaN. Half a
    // minute at 44100 Hz gives 1323000 frames.
    if (! (minutes > 0.0) || ! (rate > 0.0))
        return 0;
    const double frames = std::trunc (60.0 * minutes * rate);
    // Beyond what a 64-bit count holds the limit cannot be reached anyway.
    return frames >= 9.0e18 ? 0 : static_cast<int64_t> (frames);
}

constexpr const char* partialMark = ".part";

// A name beside the destination that no file has yet; the recording grows there until it is done.
juce::File temporaryBeside (const juce::String& path)
{
    return CPKAudioRecorder::partialFileFor (juce::File (path)).getNonexistentSibling (false);
}
} // namespace

juce::File CPKAudioRecorder::partialFileFor (const juce::File& destination)
{
    // The extension stays last, so that a partial file kept aside still opens by its name.
    return destination.getSiblingFile (destination.getFileNameWithoutExtension() + partialMark + destination.getFileExtension());
}

bool CPKAudioRecorder::isPartialFile (const juce::File& file)
{
    return file.getFileNameWithoutExtension().endsWith (partialMark);
}

CPKAudioRecorder::CPKAudioRecorder (const juce::String& path, double rate, int channels, double maximumMinutes)
    : juce::Thread ("CPKAudioRecorder"),
      destination (path),
      temporary (temporaryBeside (path)),
      sampleRate (rate),
      numChannels (juce::jmax (0, channels)),
      maximumLength (maximumFrames (maximumMinutes, rate)),
      ring (numChannels, ringCapacity)
{
    blockStorage.resize (static_cast<size_t> (numChannels) * blockSize);
    // The channels lie one after another in blockStorage and these pointers lead into it, so the
    // storage must not be resized afterwards.
    for (int c = 0; c < numChannels; ++c)
        blockChannels.push_back (blockStorage.data() + static_cast<size_t> (c) * blockSize);
}

CPKAudioRecorder::~CPKAudioRecorder()
{
    // Subclasses have completed their file already; this only makes sure no thread outlives us.
    stopThread (-1);
}

void CPKAudioRecorder::start() { startThread(); }

void CPKAudioRecorder::stop()
{
    // The order matters: notify cuts short the thread's 10 ms wait, stopThread waits without a
    // time limit because run still has to empty the ring, and only then may finish close the file.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
    finish();
}

int CPKAudioRecorder::pushSamples (const float* const* channels, int frames) noexcept
{
    int64_t wanted = frames;
    const int64_t taken = framesTaken.load (std::memory_order_relaxed);
    // With a limit of 1000 frames and 900 taken, a push of 256 is cut to 100. Frames beyond the
    // limit are not counted as dropped, unlike those refused by a full ring or after limitReached.
    if (maximumLength > 0)
        wanted = std::min (wanted, maximumLength - taken);
    if (wanted < 1)
        return 0;
    if (limitReached.load (std::memory_order_acquire))
    {
        droppedFrames.fetch_add (wanted, std::memory_order_relaxed);
        return 0;
    }
    const int n = ring.write (channels, static_cast<int> (wanted));
    if (n < wanted)
        droppedFrames.fetch_add (wanted - n, std::memory_order_relaxed);
    // Load and store are separate steps, so only one thread may push. Only frames that entered the
    // ring count towards the limit.
    framesTaken.store (taken + n, std::memory_order_relaxed);
    // Set after the ring write and with release order, so that when run sees the flag the last
    // frames are already there to be drained.
    if (maximumLength > 0 && taken + n >= maximumLength)
        maximumReached.store (true, std::memory_order_release);
    return n;
}

int CPKAudioRecorder::takeBlock (int frames)
{
    const int n = ring.read (blockChannels.data(), frames);
    if (n <= 0)
        return 0;
    // A blocked output still has its frames read and counted as lost; otherwise the draining loop
    // in run would never end.
    if (isOutputBlocked())
        addLostFrames (n);
    else
        write (blockChannels.data(), n);
    return n;
}

void CPKAudioRecorder::run()
{
    while (! threadShouldExit())
    {
        if (maximumReached.load (std::memory_order_acquire) || isOutputBlocked())
        {
            // This runs on the recorder's own thread, so the handler must not call stop directly:
            // stop would wait for the very thread it is on.
            if (onRecordingMustStop)
                onRecordingMustStop();
            break;
        }
        if (ring.getFillCount() > blockSize)
            takeBlock (blockSize);
        else
            wait (10);
    }
    // Whatever ended the loop, the rest is written here, including a last part shorter than a
    // block.
    while (ring.getFillCount() > 0)
        takeBlock (juce::jmin (blockSize, ring.getFillCount()));
}

void CPKAudioRecorder::noteLimitReached() noexcept
{
    limitReached.store (true, std::memory_order_release);
    outputBlocked.store (true, std::memory_order_release);
}

void CPKAudioRecorder::noteWriteError (int error) noexcept
{
    int expected = 0;
    // Only the first error is kept, as later ones are often its consequences. An unknown error, 0,
    // is stored as EIO because 0 means that no write failed.
    writeError.compare_exchange_strong (expected, error != 0 ? error : EIO, std::memory_order_acq_rel);
    limitReached.store (true, std::memory_order_release);
    outputBlocked.store (true, std::memory_order_release);
}

void CPKAudioRecorder::finish()
{
    const juce::ScopedLock guard (finishLock);
    if (finished)
        return;
    finished = true;
    if (! isValid())
        return;
    closeFailed = ! closeOutput();
    if (! temporary.existsAsFile())
    {
        moveFailed = true;
        return;
    }
    const bool failed = closeFailed || getWriteError() != 0;
    const juce::File target (destination);
    // A good recording replaces whatever was at the destination in one step; a failed one never
    // replaces an existing file and stays beside it under its temporary name.
    if (failed && target.exists())
    {
        keptAside = true;
        return;
    }
    std::error_code ec;
    std::filesystem::rename (temporary.getFullPathName().toStdString(), destination.toStdString(), ec);
    moveFailed = static_cast<bool> (ec);
}

juce::String CPKAudioRecorder::getFilePath() const
{
    const juce::ScopedLock guard (finishLock);
    // Until finish has moved the file, the data is under the temporary name. The lock makes a
    // caller wait while finish is still closing.
    return finished && ! keptAside && ! moveFailed ? destination : temporary.getFullPathName();
}

juce::String CPKAudioRecorder::getErrorText() const
{
    juce::StringArray problems;
    if (const int e = getWriteError(); e != 0)
        problems.add ("the file refused a write (" + juce::String (std::strerror (e)) + ")");
    {
        const juce::ScopedLock guard (finishLock);
        if (closeFailed)
            problems.add ("the file could not be completed");
        if (keptAside)
            problems.add ("the partial recording was kept as " + temporary.getFullPathName());
        else if (moveFailed && finished && isValid())
            problems.add ("the recording could not be moved to " + destination);
    }
    if (const auto lost = getDroppedFrames(); lost > 0)
        problems.add (juce::String (lost) + " frames were lost");
    return problems.joinIntoString ("; ");
}
