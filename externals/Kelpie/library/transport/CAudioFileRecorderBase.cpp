/*
 * Runs the life of a recording around a queue that derived classes supply. open stops the old
 * thread, installs the writer, clears the counters and starts the thread; play and stop only
 * switch the state that render consults; stopAndRewind ends the thread and writes the remainder
 * itself. The queue thus has one reader at a time: the writing thread, or the closing caller once
 * that thread has ended.
 */
#include "externals/Kelpie/library/transport/CAudioFileRecorderBase.h"

#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/transport/PeakLevel.h"

#include <algorithm>

// Limited to two channels because the peak array has two entries.
CAudioFileRecorderBase::CAudioFileRecorderBase (unsigned short channelsArg)
    : CAudioFileTransport (stateReady), channels (static_cast<unsigned short> (std::min<unsigned> (channelsArg, 2)))
{
    for (auto& p : peaks)
        p.store (-200.0f);
}

CAudioFileRecorderBase::~CAudioFileRecorderBase()
{
    stopForDestruction();
}

bool CAudioFileRecorderBase::open (CAudioRecorderOutput* w)
{
    // The old thread must be gone before the writer and counters change and onOpen empties the
    // queue it reads from.
    if (! CThread::stop (stopTimeoutMs))
        return false;
    setState (stateReady);
    writer.store (w);
    framesRecorded.store (0);
    writeErrors.store (0);
    onOpen();
    return start (getThreadPriority());
}

bool CAudioFileRecorderBase::start (int priority)
{
    if (isThreadRunning())
        return false;
    return CThread::start (priority);
}

void CAudioFileRecorderBase::play()
{
    // Recording starts from the ready state alone, so after stopAndRewind play does nothing until
    // open is called again.
    int expected = stateReady;
    if (getState() == expected)
        setState (stateRecording);
}

void CAudioFileRecorderBase::stop()
{
    if (getState() == stateRecording)
        setState (stateReady);
}

void CAudioFileRecorderBase::getLevels (float* decibels)
{
    for (int c = 0; c < channels; ++c)
        decibels[c] = peaks[c].exchange (-200.0f);
}

double CAudioFileRecorderBase::getPositionSeconds()
{
    const CAudioRecorderOutput* w = writer.load();
    if (w == nullptr || w->getSampleRate() == 0)
        return 0.0;
    return static_cast<double> (framesRecorded.load()) / w->getSampleRate();
}

double CAudioFileRecorderBase::getPositionPercent()
{
    // There is no total length to measure against, so the value goes round once a minute: 90
    // seconds give 150, shown as 50, while exactly 60 seconds stay at 100.
    double x = getPositionSeconds() / 60.0 * 100.0;
    while (x > 100.0)
        x -= 100.0;
    return std::clamp (x, 0.0, 100.0);
}

CMarker* CAudioFileRecorderBase::getMarker()
{
    CAudioRecorderOutput* w = writer.load();
    return w != nullptr ? &w->getMarker() : nullptr;
}

void CAudioFileRecorderBase::raisePeak (unsigned c, float level) noexcept
{
    if (c < channels)
        kelpie::raisePeak (peaks[c], level);
}

void CAudioFileRecorderBase::run()
{
    while (writer.load() != nullptr && ! isStopRequested())
    {
        // Exactly one block or less stays queued, even after stop; stopAndRewind writes it.
        if (getQueued() > getBlockUnits())
            writeBlock (getBlockUnits());
        else
            sleep (1);
    }
}

void CAudioFileRecorderBase::stopAndRewind()
{
    // Leaving the recording state first keeps later render calls from queueing more while the rest
    // is drained.
    setState (stateStopped);
    if (! CThread::stop (stopTimeoutMs))
        return; // still writing: the rest stays queued rather than racing the thread
    // writeBlock answers false without a writer, which ends the loop even if something is still
    // queued.
    while (getQueued() > 0 && writeBlock (getBlockUnits()))
    {
    }
    framesRecorded.store (0);
}
