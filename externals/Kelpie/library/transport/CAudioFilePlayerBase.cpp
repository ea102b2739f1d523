/*
 * Plays one input through an output ring: runDecodingLoop fills the ring on its own thread, render
 * empties it on the audio thread, and the transport commands change the state and locate. The
 * position is not read from the input, which runs ahead, but worked out as the place of the last
 * locate plus the frames output since. Every move goes through locateInput, which silences render,
 * moves the input, then resets the counters and drops the decoded audio under both locks. A new
 * input or output rate stops the thread first, then sets up the converter, locates to 0 and starts
 * the thread again. What render may not do itself, it leaves in atomic flags for the decoding
 * thread.
 */
#include "externals/Kelpie/library/transport/CAudioFilePlayerBase.h"

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/CMarker.h"
#include "externals/Kelpie/library/transport/CDynamicControl.h"

#include <algorithm>
#include <cmath>

// A request for more than maxChannels is cut down to it, so 6 becomes 2.
CAudioFilePlayerBase::CAudioFilePlayerBase (unsigned short channelsArg)
    : CAudioFileTransport (stateStopped), channels (static_cast<unsigned short> (std::min<unsigned> (channelsArg, maxChannels)))
{
    // The control processes exactly the channels this player writes, so it never reaches past the
    // caller's channel array.
    dynamicControl = std::make_unique<CDynamicControl> (channels);
}

CAudioFilePlayerBase::~CAudioFilePlayerBase()
{
    stopForDestruction();
}

bool CAudioFilePlayerBase::isInputOpen()
{
    CCriticalSectionLock lock (decoderLock);
    return input != nullptr && input->isOpen();
}

// The table is sized in setInput and refilled on each call. With a 6-channel input and a 2-channel
// player, entries 0 and 1 are ours and 2 to 5 are null.
float* const* CAudioFilePlayerBase::inputChannels (float* const* ours)
{
    for (size_t c = 0; c < channelPointers.size(); ++c)
        channelPointers[c] = c < channels ? ours[c] : nullptr;
    return channelPointers.data();
}

uint8_t* const* CAudioFilePlayerBase::inputChannels (uint8_t* const* ours)
{
    for (size_t c = 0; c < byteChannelPointers.size(); ++c)
        byteChannelPointers[c] = c < channels ? ours[c] : nullptr;
    return byteChannelPointers.data();
}

bool CAudioFilePlayerBase::endReachedWith (unsigned ringReadable)
{
    // Rewinding and previews do not end here: a preview ends by its frame count in render.
    const int s = getState();
    if (s != statePlaying && s != stateFastForward)
        return false;
    CCriticalSectionLock lock (decoderLock);
    const bool ended = input != nullptr && ringReadable < 2 && input->getRemainingFrames() <= 0;
    // The ring may have drained before the decoding loop saw the input at its end. Under the
    // decoder lock, so that a locate, which clears it under the same lock, is never undone.
    if (ended)
        inputAtEnd.store (true, std::memory_order_release);
    return ended;
}

// Each round does one thing and then looks again at the stop request and the input, so a stop or a
// closed input is noticed after at most one block or one short sleep.
void CAudioFilePlayerBase::runDecodingLoop()
{
    if (isInputOpen())
    {
        while (! isStopRequested())
        {
            if (finishPreviewIfDue())
                continue;
            if (isEndReached())
            {
                // With looping on, the state is left as it is and nothing is located here:
                // isLoopEndReached stays true until a locate or a change of state from elsewhere.
                if (isLoop())
                    sleep (10);
                else
                {
                    stopAndRewind();
                    notifyFinished();
                }
            }
            else if (hasRoomForBlock())
            {
                bool atEnd;
                {
                    // The lock is held for the look at the input only, so a locate need not wait
                    // out the sleep below.
                    CCriticalSectionLock lock (decoderLock);
                    atEnd = input == nullptr || input->getRemainingFrames() <= 0;
                    if (atEnd)
                        inputAtEnd.store (true, std::memory_order_release);
                }
                if (atEnd)
                {
                    // Nothing more to decode: let what the ring holds play out.
                    noData.store (false, std::memory_order_release);
                    sleep (1);
                }
                else
                    decodeBlock();
            }
            else
                sleep (1);
            if (! isInputOpen())
                break;
        }
    }
    // Reached on every way out of the loop, and also when there was no open input to begin with.
    flushOutput();
}

bool CAudioFilePlayerBase::start (int priority)
{
    if (! isInputOpen() || isThreadRunning())
        return false;
    // Set before the thread runs, so render gives silence until there is something to play.
    noData.store (true, std::memory_order_release);
    outputFramesSinceJump.store (0);
    decodedFramesSinceJump.store (0);
    return CThread::start (priority);
}

bool CAudioFilePlayerBase::setInput (CAudioPlayerInput* newInput)
{
    // The state goes first, so that render turns silent; the thread must then have ended before
    // the input is exchanged, since it may still be reading the old one.
    setState (stateStopped);
    if (! CThread::stop (stopTimeoutMs))
        return false;
    {
        CCriticalSectionLock lock (decoderLock);
        input = nullptr;
        hasInput.store (false);
        inputLength.store (0.0);
        inputAtEnd.store (false);
        inputSpent.store (false);
        // Null is a plain removal and answers true, a rate of 0 is a refusal and answers false;
        // either way the player is left empty.
        if (newInput == nullptr || newInput->getSampleRate() == 0)
            return newInput == nullptr;
        input = newInput;
        // The rate is kept in an int, so larger values are held at its maximum.
        inputSampleRate.store (static_cast<int> (std::min<uint32_t> (newInput->getSampleRate(), INT32_MAX)));
        // The larger of the two counts: a mono input on a 2-channel player still gets 2 entries,
        // and a wider input one for each of its channels.
        channelPointers.assign (std::max<size_t> (newInput->getNumChannels(), channels), nullptr);
        byteChannelPointers.assign (channelPointers.size(), nullptr);
        inputLength.store (newInput->getLengthSeconds());
        hasInput.store (true);
    }
    configureConverter();
    {
        CCriticalSectionLock lock (outputLock);
        dynamicControl->setDurationSeconds (inputLength.load());
    }
    // Needs hasInput set above, as setPositionSeconds does not touch the input without it.
    setPositionSeconds (0.0);
    start (getThreadPriority());
    return true;
}

float CAudioFilePlayerBase::setOutputSampleRate (float hz)
{
    const float current = getOutputSampleRate();
    // Written as a negated comparison so that NaN is refused too. The upper bound keeps the
    // conversion to unsigned below within range. Asking for the rate already in force does not
    // interrupt playback.
    if (hz == current || ! (hz >= 1.0f) || hz > 4.0e9f)
        return current;
    setState (stateStopped);
    if (! CThread::stop (stopTimeoutMs))
        return current;
    outputSampleRate.store (hz);
    {
        CCriticalSectionLock lock (outputLock);
        dynamicControl->setSampleRate (static_cast<unsigned> (hz));
    }
    configureConverter();
    setPositionSeconds (0.0);
    start (getThreadPriority());
    return hz;
}

// The caller may let go of the input only after true; on false the decoding thread may still be
// reading it.
bool CAudioFilePlayerBase::close()
{
    setState (stateStopped);
    if (! CThread::stop (stopTimeoutMs))
        return false;
    CCriticalSectionLock lock (decoderLock);
    input = nullptr;
    hasInput.store (false);
    inputLength.store (0.0);
    return true;
}

// Returns the frames that came from the ring; frames filled with silence here are not counted.
int CAudioFilePlayerBase::render (const float**, float** out, int framesArg)
{
    if (framesArg <= 0)
        return 0;
    const auto frames = static_cast<unsigned> (framesArg);
    // Read before the ring: the decoding thread sets it only after the input's last frame went in,
    // so a short read seen after it has taken everything there was.
    const bool atEnd = inputAtEnd.load (std::memory_order_acquire);
    if (! isThreadRunning() || noData.load (std::memory_order_acquire))
    {
        // No data with the input at its end: a short read drained the ring and nothing follows.
        if (atEnd && isThreadRunning())
            inputSpent.store (true, std::memory_order_release);
        fillSilence (out, frames, 0);
        return 0;
    }
    const float rate = getOutputSampleRate();
    switch (const int s = getState())
    {
        case statePlaying:
        {
            const unsigned n = readOutput (out, frames);
            // A short read alone may only mean that the decoder is late; together with atEnd it
            // means that nothing more will come.
            if (n < frames && atEnd)
                inputSpent.store (true, std::memory_order_release);
            return static_cast<int> (n);
        }
        case stateFastForward:
        case stateRewind:
        {
            // The position is stored before the flag is released, so whoever sees the flag with an
            // acquiring read also sees the position that belongs to it.
            fadePosition.store (getPositionSeconds(), std::memory_order_relaxed);
            fadePositionPending.store (true, std::memory_order_release);
            const unsigned n = readOutput (out, frames);
            // Winding plays half a second, then skips three: at 44100 Hz, 22050 frames are heard
            // and the position moves by a further 132300.
            const int half = static_cast<int> (rate * 0.5f);
            if (static_cast<unsigned> (outputFramesSinceJump.load()) > static_cast<unsigned> (half))
            {
                // Subtracting instead of zeroing carries the overshoot into the next stretch:
                // 22250 frames leave 200.
                outputFramesSinceJump.fetch_sub (half);
                const auto jump = static_cast<int64_t> (rate * 3.0f);
                framesOutput.fetch_add (s == stateFastForward ? jump : -jump);
            }
            return static_cast<int> (n);
        }
        case statePreviewAhead:
        case statePreviewBehind:
        {
            const int left = previewFramesLeft.load();
            if (framesArg < left)
            {
                const unsigned n = readOutput (out, frames);
                // Counts the frames asked for, not those read, so a late decoder does not lengthen
                // the preview.
                previewFramesLeft.fetch_sub (framesArg);
                return static_cast<int> (n);
            }
            // The last block: with 100 frames left of 512 asked for, 100 are read and 412 of
            // silence follow from offset 100. A preview of no length lands here at once and gives
            // silence only.
            const unsigned taken = left > 0 ? static_cast<unsigned> (left) : 0u;
            const unsigned n = readOutput (out, taken);
            fillSilence (out, frames - taken, taken);
            previewFramesLeft.store (0);
            // The locate back and the notification need locks and listeners: the decoding thread does them.
            setState (stateStopped);
            // Released after the state is set, so the decoding thread finds the transport already
            // stopped when it takes the flag.
            previewEnded.store (s, std::memory_order_release);
            return static_cast<int> (n);
        }
        default:
            fillSilence (out, frames, 0);
            return 0;
    }
}

bool CAudioFilePlayerBase::finishPreviewIfDue()
{
    // The exchange takes the flag and clears it in one step, so each preview is finished and
    // notified once. 0 means that nothing is due.
    const int ended = previewEnded.exchange (0, std::memory_order_acq_rel);
    if (ended == 0)
        return false;
    // A preview ahead returns to where it started; a preview behind stays where it ended, which is
    // about where it was asked for.
    setPositionSeconds (ended == statePreviewAhead ? previewReturnPosition.load() : getPositionSeconds());
    notifyFinished();
    return true;
}

void CAudioFilePlayerBase::play()
{
    if (! isInputOpen())
        return;
    const int s = getState();
    // Locating to the position reached drops the audio decoded ahead for winding, so normal
    // playback goes on from there.
    if (s == stateFastForward || s == stateRewind)
        setPositionSeconds (getPositionSeconds());
    setState (statePlaying);
}

void CAudioFilePlayerBase::stop()
{
    if (getState() == stateStopped)
        return;
    setState (stateStopped);
    // The input has been read further than what was heard; this brings it back to the position the
    // listener reached.
    setPositionSeconds (getPositionSeconds());
}

void CAudioFilePlayerBase::stopAndRewind()
{
    setState (stateStopped);
    if (getPositionSeconds() > 0.0)
        setPositionSeconds (0.0);
}

void CAudioFilePlayerBase::fastForward()
{
    if (! isInputOpen() || getState() == stateFastForward)
        return;
    const double p = getPositionSeconds();
    outputFramesSinceJump.store (0);
    decodedFramesSinceJump.store (0);
    // Winding starts with a jump: from 10 s it goes to 12 s, but from the very start it begins at
    // 0.
    setPositionSeconds (p > 0.0 ? p + 2.0 : 0.0);
    setState (stateFastForward);
}

void CAudioFilePlayerBase::rewind()
{
    if (! isInputOpen() || getState() == stateRewind)
        return;
    outputFramesSinceJump.store (0);
    decodedFramesSinceJump.store (0);
    // Near the start the target is negative; basePosition takes the place the input answers, not
    // the one asked for.
    setPositionSeconds (getPositionSeconds() - 3.0);
    setState (stateRewind);
}

void CAudioFilePlayerBase::previewAhead()
{
    if (! isInputOpen() || getState() != stateStopped)
        return;
    const double p = getPositionSeconds();
    previewReturnPosition.store (p);
    // Two seconds or what is left: at 59.5 s of 60 s this is 0.5 s, or 22050 frames at 44100 Hz.
    // The frame count is stored before the state changes, so render does not start the preview
    // with an old count.
    const double x = std::clamp (inputLength.load() - p, 0.0, 2.0);
    previewFramesLeft.store (static_cast<int> (getOutputSampleRate() * x));
    setState (statePreviewAhead);
}

void CAudioFilePlayerBase::previewBehind()
{
    if (! isInputOpen() || getState() != stateStopped)
        return;
    const double t = getPositionSeconds();
    const double p = setPositionSeconds (t - 2.0);
    // Plays only the distance really moved back, so that the preview ends at t: from 1.2 s a
    // locate landing at 0 gives 1.2 s, or 52920 frames at 44100 Hz.
    previewFramesLeft.store (t - p > 0.0 ? static_cast<int> (getOutputSampleRate() * (t - p)) : 0);
    setState (statePreviewBehind);
}

double CAudioFilePlayerBase::setPositionSeconds (double seconds)
{
    if (hasInput.load())
        locateInput (seconds);
    // An ordinary locate forgets the marker last gone to; gotoMarker therefore stores its own
    // value after calling this.
    lastMarkerPosition.store (-1.0);
    return getPositionSeconds();
}

void CAudioFilePlayerBase::locateInput (double seconds)
{
    // Silent from here on, before the seek: the ring may still hold audio from the old place.
    noData.store (true, std::memory_order_release);
    CCriticalSectionLock decoding (decoderLock);
    if (input == nullptr)
        return;
    // The place the input reports is the base that later positions are counted from.
    basePosition.store (input->setPositionSeconds (seconds));
    CCriticalSectionLock output (outputLock);
    // Set a second time because the decoding loop may have cleared it while this thread waited for
    // the locks.
    noData.store (true, std::memory_order_release);
    inputAtEnd.store (false, std::memory_order_release);
    inputSpent.store (false, std::memory_order_release);
    framesOutput.store (0);
    // A locate is a jump: winding counts its next 0.5 s from here, not from frames the decoder read at
    // the old place before the locate got the lock.
    outputFramesSinceJump.store (0);
    decodedFramesSinceJump.store (0);
    fadePositionPending.store (false);
    dropDecoded (seconds);
}

double CAudioFilePlayerBase::setPositionPercent (double percent)
{
    // 25 percent of a 200 s input is 50 s.
    setPositionSeconds (hasInput.load() ? inputLength.load() * percent * 0.01 : 0.0);
    return getPositionPercent();
}

bool CAudioFilePlayerBase::setLoop (bool on)
{
    loop.store (on);
    return on;
}

// The array must hold one value per channel. Reading resets the peaks, so two callers would each
// see only part of them.
void CAudioFilePlayerBase::getLevels (float* decibels)
{
    for (int c = 0; c < channels; ++c)
        decibels[c] = dynamicControl->getPeakAndReset (c);
}

double CAudioFilePlayerBase::getPositionSeconds()
{
    if (! hasInput.load (std::memory_order_acquire))
        return 0.0;
    // Located at 10 s with 88200 frames output since at 44100 Hz, the position is 12 s.
    const double pos = basePosition.load() + static_cast<double> (framesOutput.load()) / getOutputSampleRate();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp (pos, 0.0, std::max (inputLength.load(), 0.0));
}

double CAudioFilePlayerBase::getPositionPercent()
{
    const double length = inputLength.load();
    // An input of no length answers 0 here, which also keeps the division below from dividing by
    // zero.
    if (! hasInput.load() || length <= 0.0)
        return 0.0;
    return std::clamp (getPositionSeconds() / length * 100.0, 0.0, 100.0);
}

bool CAudioFilePlayerBase::isLoopEndReached()
{
    return isLoop() && isEndReached();
}

bool CAudioFilePlayerBase::isLoopStartReached()
{
    // The start counts as reached within the first second, and only while rewinding.
    return isLoop() && getState() == stateRewind && hasInput.load() && getPositionSeconds() <= 1.0;
}

CMarker* CAudioFilePlayerBase::getMarker()
{
    CCriticalSectionLock lock (decoderLock);
    return input != nullptr ? &input->getMarker() : nullptr;
}

bool CAudioFilePlayerBase::gotoMarker (int index)
{
    if (! isInputOpen())
        return false;
    // Any negative index means the start of the input; an index past the last marker fails without
    // moving.
    if (index < 0)
    {
        setPositionSeconds (0.0);
        lastMarkerPosition.store (0.0);
        return true;
    }
    const CMarker* m = getMarker();
    if (m == nullptr || index >= m->getCount())
        return false;
    const double t = m->getPosition (index);
    setPositionSeconds (t);
    // Stored after the locate, which resets it to -1. The exact marker time is kept because the
    // position read back may differ slightly from it.
    lastMarkerPosition.store (t);
    return true;
}

bool CAudioFilePlayerBase::gotoNextMarker()
{
    if (! isInputOpen())
        return false;
    // At the last marker the index runs past the end, so gotoMarker answers false and playback
    // goes on undisturbed.
    return gotoMarker (getMarkerIndex() + 1);
}

bool CAudioFilePlayerBase::gotoPreviousMarker()
{
    if (! isInputOpen())
        return false;
    const CMarker* m = getMarker();
    const double pos = getPositionSeconds();
    if (getState() != stateStopped)
    {
        const int c = getMarkerIndex();
        // While moving, a marker must lie more than a second back to be chosen, so that repeated
        // calls step further back. With markers at 10 s and 20 s, 22 s goes to 20 s, but 20.5 s
        // goes to 10 s.
        for (int k = c; k >= 0 && m != nullptr; --k)
            if (pos - 1.0 > m->getPosition (k))
                return gotoMarker (k);
        return gotoMarker (-1);
    }
    const int b = getMarkerIndex();
    // When stopped past a marker, that marker is the previous one; within half a millisecond of
    // it, the one before is taken. From marker 0 this gives -1, the start.
    if (m != nullptr && b >= 0 && b < m->getCount() && m->getPosition (b) < pos - 0.0005)
        return gotoMarker (b);
    return gotoMarker (b - 1);
}

int CAudioFilePlayerBase::getMarkerIndex()
{
    const double last = lastMarkerPosition.load();
    if (last < 0.0)
        return CAudioFileTransport::getMarkerIndex();
    const CMarker* m = getMarker();
    if (m == nullptr)
        return 0;
    // After a jump to a marker the position may read a hair early, which would give the marker
    // before it; the larger of the two times prevents this.
    const double x = getState() == stateStopped ? last : std::max (last, getPositionSeconds());
    return m->findIndexAtOrBefore (x);
}
