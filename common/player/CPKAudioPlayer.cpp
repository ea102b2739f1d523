/*
 * Keeps a ring filled with audio from a file on one thread while an audio thread drains it within
 * a play range. readPosition is the next frame to take from the file, the ring's output position
 * is where the listener is, and the queued audio lies between them. Changes to the range, the loop
 * flag or the position go through relocateLocked, which seeks, empties the ring and wakes the
 * reader thread. The end of a play without loop is noticed in read, which leaves the rewind to
 * serviceRewind.
 */
#include "common/player/CPKAudioPlayer.h"

#include "common/audio/AudioFileTagReader.h"
#include "common/audio/CPKAudioFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

CPKAudioPlayer::CPKAudioPlayer (const juce::String& filePath, double rate)
    : juce::Thread ("CPKAudioPlayer"),
      path (filePath),
      sampleRate (rate),
      readStorage (static_cast<size_t> (numChannels * blockSize), 0.0f)
{
    const juce::ScopedLock f (fileLock);
    const juce::ScopedLock r (ringLock);
    for (int c = 0; c < numChannels; ++c)
        readBuffers[c] = readStorage.data() + c * blockSize;
    ring = std::make_unique<CPKVariableRateRing> (numChannels);
    tagReader = createAudioFileTagReader (path);
    // Lets an exit signal cut short the wait in run, which sleeps on wakeUp and would otherwise
    // notice it up to 500 ms later.
    addListener (&exitWaker);
}

CPKAudioPlayer::~CPKAudioPlayer()
{
    stopReading();
    removeListener (&exitWaker);
    const juce::ScopedLock f (fileLock);
    const juce::ScopedLock r (ringLock);
    ring.reset();
    tagReader.reset();
}

void CPKAudioPlayer::stopReading()
{
    // Subclasses call this first in their destructors: the thread reads through their reader.
    stopThread (-1);
}

void CPKAudioPlayer::wake() noexcept
{
    // A binary semaphore may not be released above one, so only the call that turns wakePending
    // from false to true posts; further wakes before run clears it are covered by that post.
    if (! wakePending.exchange (true))
        wakeUp.release();
}

juce::String CPKAudioPlayer::getText (int attribute)
{
    if (attribute == 5)
    {
        char text[48];
        std::snprintf (text, sizeof text, "%.9g kbps", getBitRate() * 0.001);
        return text;
    }
    const char* name = nullptr;
    switch (attribute)
    {
    case 1: name = "Album"; break;
    case 2: name = "AlbumArtist"; break;
    case 3: name = "Artist"; break;
    case 4: name = "BPM"; break;
    case 8: name = "Composer"; break;
    case 11: name = "Comment"; break;
    case 16: name = "Genre"; break;
    case 17: name = "Grouping"; break;
    case 23: name = "Name"; break;
    case 39: name = "TrackNumber"; break;
    case 40: name = "Year"; break;
    default: return {};
    }
    return tagReader != nullptr ? tagReader->getValue (name) : juce::String();
}

void CPKAudioPlayer::relocateLocked (int frame)
{
    // The position seekFrames reports, not the one asked for, goes to both the reader and the
    // ring, so the two stay in step when a seek lands elsewhere.
    const int reached = seekFrames (frame);
    readPosition.store (reached);
    finished.store (false);
    rewindPending.store (false);
    {
        const juce::ScopedLock r (ringLock);
        ring->reset();
        ring->setOutputPosition (reached);
    }
    wake();
}

void CPKAudioPlayer::relocateToListener()
{
    // Queued audio is dropped and reading restarts where the listener is.
    int at = 0;
    {
        const juce::ScopedLock r (ringLock);
        at = static_cast<int> (ring->getOutputPosition());
    }
    relocateLocked (at);
}

void CPKAudioPlayer::resetRange()
{
    const juce::ScopedLock f (fileLock);
    readPosition.store (0);
    const int limit = std::max (1, getLengthFrames());
    lengthLimit.store (limit);
    rangeStart.store (0);
    rangeEnd.store (limit);
    {
        const juce::ScopedLock r (ringLock);
        ring->setLoopStart (0.0);
        ring->setLoopEnd (limit);
    }
    relocateToListener();
}

int CPKAudioPlayer::setLengthLimit (int frames)
{
    const juce::ScopedLock f (fileLock);
    const int limit = std::max (1, std::min (frames, getLengthFrames()));
    lengthLimit.store (limit);
    return limit;
}

int CPKAudioPlayer::setRangeEnd (int frames)
{
    const juce::ScopedLock f (fileLock);
    // The start is applied last and so wins: with a limit of 1000 and a start of 200, 5000 gives
    // 1000 and 50 gives 200, an empty range from which fillLoop reads nothing.
    const int end = std::max (std::min (std::max (frames, 1), lengthLimit.load()), rangeStart.load());
    rangeEnd.store (end);
    {
        const juce::ScopedLock r (ringLock);
        ring->setLoopEnd (end);
    }
    relocateToListener();
    return end;
}

int CPKAudioPlayer::setRangeStart (int frames)
{
    const juce::ScopedLock f (fileLock);
    // Below the file's start there is nothing to read.
    const int start = std::max (0, std::min (frames, rangeEnd.load()));
    rangeStart.store (start);
    {
        const juce::ScopedLock r (ringLock);
        ring->setLoopStart (start);
    }
    relocateToListener();
    return start;
}

void CPKAudioPlayer::setLoop (bool on)
{
    const juce::ScopedLock f (fileLock);
    loop.store (on);
    relocateToListener();
}

int CPKAudioPlayer::seek (int frame)
{
    const juce::ScopedLock f (fileLock);
    relocateLocked (frame);
    return readPosition.load();
}

void CPKAudioPlayer::play()
{
    // The rewind must come before playing is set: read could otherwise find the old position at
    // the range end and stop the play again.
    serviceRewind();
    playing.store (true);
    wake();
}

void CPKAudioPlayer::stop()
{
    playing.store (false);
}

void CPKAudioPlayer::setTempo (double value)
{
    const juce::ScopedLock r (ringLock);
    if (ring != nullptr)
        ring->setTempo (value);
}

void CPKAudioPlayer::setPitch (double value)
{
    const juce::ScopedLock r (ringLock);
    if (ring != nullptr)
        ring->setPitch (value);
}

double CPKAudioPlayer::getTempo() const
{
    const juce::ScopedLock r (ringLock);
    return ring != nullptr ? ring->getTempo() : 1.0;
}

double CPKAudioPlayer::getPitch() const
{
    const juce::ScopedLock r (ringLock);
    return ring != nullptr ? ring->getPitch() : 1.0;
}

int CPKAudioPlayer::getBufferedFrames() const
{
    const juce::ScopedLock r (ringLock);
    return bufferCapacity - ring->getWritableFrames();
}

void CPKAudioPlayer::clearBuffer()
{
    const juce::ScopedLock r (ringLock);
    ring->reset();
}

double CPKAudioPlayer::getOutputPosition() const
{
    const juce::ScopedLock r (ringLock);
    return ring->getOutputPosition();
}

double CPKAudioPlayer::setSampleRate (double value)
{
    const double mapped = mapTime (value);
    sampleRate.store (mapped);
    return mapped;
}

void CPKAudioPlayer::serviceRewind()
{
    // Tested without the lock so that the common case does not wait for a block read, then again
    // under it, since a seek or another caller may have relocated meanwhile and cleared the flag.
    if (! rewindPending.load())
        return;
    const juce::ScopedLock f (fileLock);
    // Asked for by the audio thread when a play without loop passed the range end.
    if (rewindPending.load())
        relocateLocked (rangeStart.load());
}

void CPKAudioPlayer::fillLoop()
{
    const bool ownThread = juce::Thread::getCurrentThread() == this;
    for (;;)
    {
        // Taken anew for each block, so a seek can get in between two reads instead of waiting for
        // the whole ring to fill.
        const juce::ScopedLock f (fileLock);
        int n = 0;
        {
            const juce::ScopedLock r (ringLock);
            // Room for a full block is enough for the write below without a second check, as only
            // this loop adds frames and it holds the file lock throughout.
            if ((ownThread && threadShouldExit()) || ring->getWritableFrames() < blockSize)
                return;
            // For a range end of 10000 the blocks from 0 are at most 4096, 4096 and 1808 frames,
            // so nothing behind the end is queued.
            n = std::min (blockSize, rangeEnd.load() - readPosition.load());
        }
        // The file is read outside the ring lock, so the audio thread is not held up by the disk.
        n = n > 0 ? readFrames (readBuffers, n) : 0;
        if (n < 1)
            return;
        {
            const juce::ScopedLock r (ringLock);
            ring->write (readBuffers, n);
        }
        const int at = readPosition.load() + n;
        readPosition.store (at);
        if (at >= rangeEnd.load())
        {
            if (! loop.load())
            {
                finished.store (true);
                return;
            }
            readPosition.store (rangeStart.load());
            seekFrames (rangeStart.load());
        }
    }
}

void CPKAudioPlayer::fillBuffer()
{
    serviceRewind();
    fillLoop();
}

void CPKAudioPlayer::run()
{
    while (! threadShouldExit())
    {
        serviceRewind();
        fillLoop();
        // An ordinary read posts no wake, so the 500 ms limit is what gets the ring refilled
        // during steady play. The flag is cleared only after the post is taken; a wake falling in
        // between posts nothing, but the next pass looks at the state anyway.
        if (wakeUp.try_acquire_for (std::chrono::milliseconds (500)))
            wakePending.store (false);
    }
}

int CPKAudioPlayer::read (float** out, int frames) noexcept
{
    int n = 0;
    {
        const juce::ScopedTryLock r (ringLock);
        if (r.isLocked() && playing.load() && ring != nullptr && frames > 0)
        {
            // With a range of 0 to 10000 and no loop, going from 9900 to 120 is a wrap and from
            // 9900 to 10050 an overrun; staying at 9900 counts as the end only once finished is
            // set.
            const double before = ring->getOutputPosition();
            n = std::max (0, ring->read (out, frames));
            const double after = ring->getOutputPosition();
            // The end of a play without loop: the output wrapped at the range end or passed it, or
            // ran dry after the reader reached it. A dry ring before that is only a late reader.
            if (! loop.load() && (after < before || after > rangeEnd.load() || (after == before && finished.load())))
            {
                playing.store (false);
                rewindPending.store (true);
                wake();
            }
        }
    }
    for (int c = 0; c < numChannels; ++c)
        if (frames > n)
            std::fill (out[c] + n, out[c] + frames, 0.0f);
    return n;
}
