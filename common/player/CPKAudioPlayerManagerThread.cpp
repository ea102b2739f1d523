// The manager's thread: song take-over, seeks, read-ahead through the Sieve unit, song ends.
#include "common/player/CPKAudioPlayerManager.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioRecorder.h"
#include "common/library/CPKDataProvider.h"
#include "common/library/CPKLibData.h"
#include "common/player/CPKEffectChanger.h"
#include "common/timepitch/CPKTimeStretcher.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/transport/CAudioFilePlayerPcmOutput.h"
#include "platform/vst/AudioEffectX.h"

#include <cmath>
#include <cstring>
#include <ctime>

void CPKAudioPlayerManager::run()
{
    while (! threadShouldExit())
    {
        servicePass();
        // Woken by the audio callback about every 1024 frames, else after at most 5 s; sooner
        // while the read-ahead is short of its goal (the file player still priming after a
        // locate), so that a seek or a loop wrap is refilled without waiting for the callback.
        const bool short_ = currentInput != nullptr && ! endOfData.load() && plainRing->getFillCount() < fillGoal;
        timespec until {};
        clock_gettime (CLOCK_REALTIME, &until);
        if (short_)
        {
            until.tv_nsec += 3 * 1000 * 1000;
            if (until.tv_nsec >= 1000 * 1000 * 1000)
            {
                until.tv_nsec -= 1000 * 1000 * 1000;
                until.tv_sec += 1;
            }
        }
        else
            until.tv_sec += 5;
        while (sem_timedwait (&wakeSemaphore, &until) != 0 && errno == EINTR)
        {
        }
        // Several posts of one busy period are served by one pass.
        while (sem_trywait (&wakeSemaphore) == 0)
        {
        }
    }
}

void CPKAudioPlayerManager::servicePass()
{
    serviceTransport();
    applyPendingSeek();
    applyLoopEndCut();
    if (currentInput != nullptr)
        fillReadAhead (1);
    settleSongOpenNote();
    CMBXScopedLock guard (getClassLock());
    if (sequence != nullptr && autoChange.load())
    {
        double heard = position.load() - latency / outputRate;
        const double start = loopOn.load() ? loopStart.load() : 0.0;
        const double end = loopOn.load() ? loopEnd.load() : songLength.load();
        // Just after a wrap the heard music is still the end of the previous pass.
        if (repeatMode.load() == 2 && heard < start && position.load() >= start && end > start)
            heard += end - start;
        heard = std::max (0.0, heard);
        sequence->advancePlayback (heard, sequence->getLastTime() > heard);
        const auto* next = sequence->getMarkerAt (sequence->getCurrentMarkerIndex() + 1);
        nextMarkerTime.store (next != nullptr && next->time > heard ? next->time : std::numeric_limits<double>::infinity());
    }
    else
        nextMarkerTime.store (std::numeric_limits<double>::infinity());
}

void CPKAudioPlayerManager::setRefill (bool on)
{
    std::lock_guard<std::mutex> g (blockLock);
    refill.store (on);
}

void CPKAudioPlayerManager::resyncReadAhead()
{
    // Only while the refill flag keeps the audio callback away from the rings.
    plainRing->reset();
    sieveRing->reset();
    for (int c = 0; c < channels; ++c)
        std::memset (plainBlock[c], 0, sizeof (float) * static_cast<size_t> (std::min (latency, largestRead)));
    for (int left = latency; left > 0;)
    {
        const int n = std::min (left, largestRead);
        plainRing->write (plainBlock, n);
        left -= n;
    }
    if (sieveUnit != nullptr)
    {
        sieveUnit->suspend();
        sieveUnit->resume();
    }
    loopFadeDone = loopFadeFrames;
    sieveOutputToDrop = 0;
    padFrames = 0;
}

bool CPKAudioPlayerManager::jumpToLoopStartWithinReadAhead (double target)
{
    {
        CMBXScopedLock guard (getClassLock());
        if (! loopOn.load() || repeatMode.load() != 2 || playState.load() != 2 || currentInput == nullptr
            || std::abs (target - loopStart.load()) > 1e-9)
            return false;
    }
    if (! cutReadAheadAndGoRound ([this] { return latency; }))
        return false;
    position.store (target);
    CMBXScopedLock guard (getClassLock());
    if (sequence != nullptr && autoChange.load())
        sequence->advancePlayback (std::max (0.0, target - latency / outputRate), true);
    return true;
}

bool CPKAudioPlayerManager::cutReadAheadAndGoRound (const std::function<int()>& framesToKeep)
{
    {
        // The callback only try-locks: it skips at most one block while the rings are cut.
        std::lock_guard<std::mutex> g (blockLock);
        const int keep = framesToKeep();
        if (refill.load() || keep < 0 || sieveRing->getFillCount() < keep || plainRing->getFillCount() < keep + loopFadeFrames)
            return false;
        // What would have followed fades out under the loop start, as at a wrap.
        plainRing->peek (loopTail, loopFadeFrames, keep);
        plainRing->keepOldest (keep);
        sieveRing->keepOldest (keep);
    }
    filePlayer->setPositionSeconds (loopStart.load());
    endOfData.store (false);
    padFrames = 0;
    loopFadeDone = 0;
    sieveOutputToDrop = sieveUnit != nullptr ? latency : 0;
    return true;
}

void CPKAudioPlayerManager::applyLoopEndCut()
{
    const double end = loopEndCut.exchange (-1.0);
    if (! (end >= 0.0))
        return;
    {
        CMBXScopedLock guard (getClassLock());
        if (! loopOn.load() || repeatMode.load() != 2 || currentInput == nullptr || seekTarget.load() >= 0.0
            || std::abs (loopEnd.load() - end) > 1e-9)
            return;
    }
    // Song time of the read-ahead's front; behind what is about to be heard once it went round.
    const double front = filePlayer->getPositionSeconds() + padFrames / outputRate;
    bool wrapped = false, cut = false;
    if (front > end)
        cut = cutReadAheadAndGoRound ([&] {
            // The song time that reaches the stretcher next, and the ring frames from there to the
            // new end. Under the block lock: the callback moves these.
            const double next = position.load() + (framesFed - stretcher->getInputPosition()) / outputRate - latency / outputRate;
            wrapped = front < next;
            return wrapped ? -1 : static_cast<int> (std::lround ((end - next) * outputRate));
        });
    // The read-ahead has not reached the new end yet: it goes round there by itself.
    if (cut || front <= end)
        return;
    // The end lies in what the stretcher or the canceller already holds, or the read-ahead went round
    // at the old end: only a seek puts the music where the loop now is.
    CMBXScopedLock guard (getClassLock());
    const double pos = position.load();
    setPosition (pos >= end ? loopStart.load() : pos);
}

void CPKAudioPlayerManager::serviceTransport()
{
    // A take without a song (the count-in starts one with "playing" set and nothing loaded) has no
    // end to reach: it runs until the user stops it.
    if (songFinished.load() && recordingWithoutSong.load() && recordState.load() != 0)
        songFinished.store (false);
    if (songFinished.load() && ! stopMessagePending.load())
    {
        auto* prefs = CPKPreferences::instance();
        const bool autoRecStop = prefs == nullptr || prefs->getAutoRecStop();
        if (autoRecStop && recordState.load() == 2)
        {
            {
                CMBXScopedLock guard (getClassLock());
                setPlayState (0, false);
                updateCommandStates();
                setPosition (loopOn.load() ? loopStart.load() : 0.0);
            }
            stopMessagePending.store (true);
            songFinished.store (false);
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                postMessage (new StopRecordingMessage (stopMessageCode, this));
            else
            {
                // No message loop (a headless run): stop it here.
                stopMessagePending.store (false);
                stopRecording();
            }
        }
        else
        {
            selectNextSong (getCurrentSongId(), true);
            songFinished.store (false);
        }
    }
    CMBXScopedLock guard (getClassLock());
    if (pending.input != nullptr)
        takeOverPendingSong();
}

void CPKAudioPlayerManager::takeOverPendingSong()
{
    // Under the player lock.
    setRefill (true);
    filePlayer->close();
    currentInput.reset();
    setPlayState (0, false);
    updateCommandStates();

    filePlayer->setInput (pending.input.get());
    currentInput = std::move (pending.input);
    filePlayer->play();
    songLength.store (pending.length);
    currentSongId = pending.songId;
    songlessTake.store (false); // a song put in while a take runs plays into it
    currentSongOriginalId = pending.originalId;
    endOfData.store (false);
    songFinished.store (false);

    effectChanger->clearPrepared();
    sequence.reset();
    {
        juce::XmlElement* seq = nullptr;
        if (dataProvider != nullptr)
            dataProvider->lock();
        if (pending.item != nullptr)
            if (auto* xml = pending.item->getXml())
            {
                seq = xml->getChildByName ("Seq");
                if (seq == nullptr)
                    seq = xml->createNewChildElement ("Seq");
            }
        // The song's pitch and tempo were taken when it was picked (handValuesTo): taking them here
        // again would undo a knob the user turned in between.
        sequence = std::make_unique<CPKSeqPlayer> (seq, dataProvider);
        if (dataProvider != nullptr)
            dataProvider->unlock();
    }
    if (sequence->getLoopStartMarkerIndex() < 0)
        sequence->insertMarker (0.0, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopStartFlag, false);
    if (sequence->getLoopEndMarkerIndex() < 0)
        sequence->insertMarker (pending.length, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopEndFlag, false);
    loopStart.store (0.0);
    loopEnd.store (songLength.load());
    setLoopStart (sequence->getMarkerAt (sequence->getLoopStartMarkerIndex())->time);
    setLoopEnd (sequence->getMarkerAt (sequence->getLoopEndMarkerIndex())->time);
    sequence->setListener (this);
    sequence->setProgramSink (effectChanger.get());
    if (autoChange.load())
        sequence->advancePlayback (0.0, true);

    notify ([this] (CPKAudioPlayerManagerListener& l) { l.songUnloaded (this); });
    notify ([this] (CPKAudioPlayerManagerListener& l) { l.songLoaded (this); });
    setPosition (loopOn.load() ? loopStart.load() : 0.0);

    if (pending.autoplay)
    {
        if (recordState.load() == 1 && recorder != nullptr)
            startRecording();
        setPlayState (2, false);
        updateCommandStates();
    }
    clearPendingSong (false);
    // The refill flag stays set: the seek just requested rebuilds the read-ahead and clears it.
}

void CPKAudioPlayerManager::applyPendingSeek()
{
    double target = -1.0;
    {
        CMBXScopedLock guard (getClassLock());
        target = seekTarget.load();
        if (! (target >= 0.0))
        {
            if (refill.load() && pending.input == nullptr && currentInput == nullptr)
                setRefill (false);
            return;
        }
        // The position takes the target before the target goes: a reader between the two (the time
        // display, a click's check) would otherwise see neither and read the old position.
        position.store (target);
        seekTarget.store (-1.0);
    }
    if (jumpToLoopStartWithinReadAhead (target))
        return;
    setRefill (true);
    filePlayer->setPositionSeconds (target);
    resyncReadAhead();
    position.store (target);
    if (currentInput != nullptr)
        fillReadAhead (1);
    stretcher->reset();
    framesFed = 0;
    switchOffset = 0;
    switching = false;
    framesSinceSwitch = 0;
    {
        CMBXScopedLock guard (getClassLock());
        if (sequence != nullptr && autoChange.load())
            sequence->advancePlayback (std::max (0.0, target - latency / outputRate), true);
    }
    setRefill (false);
}

void CPKAudioPlayerManager::fillReadAhead (int attempts)
{
    {
        CMBXScopedLock guard (getClassLock());
        if (sequence != nullptr)
            sequence->advanceReadAhead (filePlayer->getPositionSeconds(), true);
    }
    if (! filePlayer->isRunning())
        filePlayer->play();
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (endOfData.load() || plainRing->getFillCount() >= fillGoal)
            return;
        const double t = filePlayer->getPositionSeconds() + padFrames / outputRate;
        const bool inLoop = loopOn.load();
        const double start = inLoop ? loopStart.load() : 0.0;
        double end = inLoop ? loopEnd.load() : songLength.load();
        const int mode = repeatMode.load();
        if (mode != 2)
            end += latency / outputRate; // lets the canceller's delayed output of the last frames in
        // Whole frames to the end, rounded, so that a loop repeats with its exact length.
        int64_t frames = static_cast<int64_t> (std::floor ((end - t) * outputRate + 0.5));
        if (frames <= 0)
        {
            if (mode != 2)
            {
                endOfData.store (true);
                return;
            }
            if ((end - start) * outputRate < 1.0)
                return; // a loop of no length: nothing to read, the callback holds still
            // Wrap: keep a short tail of what follows the loop end, so that the loop start fades in
            // over it instead of meeting it with a step.
            int tail = 0;
            if (inLoop && loopEnd.load() < songLength.load() - 0.001)
                for (int tries = 0; tail < loopFadeFrames && tries < 4; ++tries)
                {
                    float* dest[2] = { loopTail[0] + tail, loopTail[1] + tail };
                    const int got = filePlayer->render (nullptr, dest, loopFadeFrames - tail);
                    tail += std::max (0, got);
                }
            for (int c = 0; c < channels; ++c)
                std::memset (loopTail[c] + tail, 0, sizeof (float) * static_cast<size_t> (loopFadeFrames - tail));
            filePlayer->setPositionSeconds (start);
            padFrames = 0;
            // Where nothing follows the end (the song's own end) the start comes in whole.
            loopFadeDone = tail > 0 ? 0 : loopFadeFrames;
            continue;
        }
        const int n0 = static_cast<int> (std::min<int64_t> (frames, largestRead));
        int n = filePlayer->render (nullptr, plainBlock, n0);
        if (n < n0 && filePlayer->isInputSpent())
        {
            // The input has given all it has: the rest up to the end is silence, so that the song's
            // last frames come out of the canceller and the end is reached where it was aimed at.
            const int from = std::max (0, n);
            for (int c = 0; c < channels; ++c)
                std::memset (plainBlock[c] + from, 0, sizeof (float) * static_cast<size_t> (n0 - from));
            padFrames += n0 - from;
            n = n0;
        }
        if (n <= 0)
            continue;
        if (loopFadeDone < loopFadeFrames)
        {
            // Equal power: the two gains' squares sum to 1, so unrelated phases keep the level.
            const int k = std::min (n, loopFadeFrames - loopFadeDone);
            const double quarter = std::acos (0.0);
            for (int i = 0; i < k; ++i)
            {
                const double x = (loopFadeDone + i + 0.5) / loopFadeFrames;
                const auto in = static_cast<float> (std::sin (quarter * x));
                const auto out = static_cast<float> (std::cos (quarter * x));
                for (int c = 0; c < channels; ++c)
                    plainBlock[c][i] = plainBlock[c][i] * in + loopTail[c][loopFadeDone + i] * out;
            }
            loopFadeDone += k;
        }
        if (sieveUnit != nullptr)
            sieveUnit->processReplacing (plainBlock, processedBlock, n);
        else
            for (int c = 0; c < channels; ++c)
                std::memcpy (processedBlock[c], plainBlock[c], sizeof (float) * static_cast<size_t> (n));
        // No lock: each ring has one writer (here) and one reader (the callback). The plain ring
        // goes first, so the callback, which tests the Sieve ring's fill, always finds at least as
        // much in the plain ring and the two stay in step without a lock it would have to wait for.
        plainRing->write (plainBlock, n);
        const int dropped = std::min (n, sieveOutputToDrop);
        sieveOutputToDrop -= dropped;
        float* processed[2] = { processedBlock[0] + dropped, processedBlock[1] + dropped };
        sieveRing->write (processed, n - dropped);
    }
}
