// Transport commands, tempo and pitch, the loop region and its markers.
#include "common/player/CPKAudioPlayerManager.h"

#include "common/audio/CPKAudioRecorder.h"
#include "common/engine/CPKEffectManager.h"

#include <cmath>

namespace
{
double clampFactor (double x) noexcept { return std::clamp (x, 0.5, 2.0); }
} // namespace

void CPKAudioPlayerManager::setPlayState (int state, bool force)
{
    CMBXScopedLock guard (getClassLock());
    if (playState.exchange (state) != state || force)
        notify ([&] (CPKAudioPlayerManagerListener& l) { l.playStateChanged (this, state); });
}

void CPKAudioPlayerManager::setRecordState (int state, bool force)
{
    CMBXScopedLock guard (getClassLock());
    if (recordState.exchange (state) != state || force)
        notify ([&] (CPKAudioPlayerManagerListener& l) { l.recordStateChanged (this, state); });
}

double CPKAudioPlayerManager::setPosition (double t)
{
    CMBXScopedLock guard (getClassLock());
    // A seek to no number would reach the file player and every clock after it: refused.
    if (! std::isfinite (t))
        return seekTarget.load() >= 0.0 ? seekTarget.load() : position.load();
    t = std::clamp (t, 0.0, std::max (0.0, songLength.load()));
    if (loopOn.load() && t >= loopEnd.load() && repeatMode.load() == 2)
        t = loopStart.load();
    stallCounter.store (0);
    endOfData.store (false);
    seekTarget.store (t);
    wakeThread();
    return t;
}

double CPKAudioPlayerManager::setPositionPercent (double percent)
{
    CMBXScopedLock guard (getClassLock());
    const double length = songLength.load();
    setPosition (length > 0.0 && std::isfinite (percent) ? length * percent / 100.0 : 0.0);
    return getPositionPercent();
}

double CPKAudioPlayerManager::getPositionPercent() const noexcept
{
    const double length = songLength.load();
    return length > 0.0 ? position.load() / length * 100.0 : 0.0;
}

int CPKAudioPlayerManager::getTransportDisplayState() const noexcept
{
    if (recordState.load() == 2)
        return 3;
    if (playState.load() != 2)
        return 0;
    return recordState.load() == 1 ? 3 : 2;
}

void CPKAudioPlayerManager::startRecordingAndPlay()
{
    CMBXScopedLock guard (getClassLock());
    if (recordState.load() == 1 && recorder != nullptr)
    {
        recorder->start();
        liveRecorder.store (recorder.get());
        setRecordState (2, false);
    }
    if (playState.load() != 2)
        setPlayState (2, false);
    updateCommandStates();
    if (engine != nullptr)
        engine->playerStateHook();
}

void CPKAudioPlayerManager::pause()
{
    CMBXScopedLock guard (getClassLock());
    if (playState.load() != 3)
        setPlayState (3, false);
    updateCommandStates();
    if (engine != nullptr)
        engine->playerStateHook();
}

void CPKAudioPlayerManager::stopAndRewind()
{
    CMBXScopedLock guard (getClassLock());
    if (playState.load() != 0)
        setPlayState (0, false);
    updateCommandStates();
    setPosition (loopOn.load() ? loopStart.load() : 0.0);
    if (engine != nullptr)
        engine->playerStateHook();
}

void CPKAudioPlayerManager::stop() { stopAndRewind(); }

void CPKAudioPlayerManager::togglePlayPause()
{
    CMBXScopedLock guard (getClassLock());
    if (playState.load() == 2)
    {
        setPlayState (3, false);
        updateCommandStates();
        if (engine != nullptr)
            engine->playerStateHook();
    }
    if (playState.load() != 1)
        setPlayState (1, false);
    if (engine != nullptr)
        engine->playerEventHook();
    // Re-primed from the position by the manager's thread, the only one that moves the file
    // player and fills the rings.
    seekTarget.store (position.load());
    wakeThread();
}

void CPKAudioPlayerManager::togglePlayPauseRecording()
{
    CMBXScopedLock guard (getClassLock());
    if (playState.load() == 2)
        pause();
    else
        startRecordingAndPlay();
}

void CPKAudioPlayerManager::seekBackAndPlay (double seconds)
{
    CMBXScopedLock guard (getClassLock());
    if (! std::isfinite (seconds))
        return;
    setPosition (position.load() - seconds);
    if (playState.load() != 2)
        startRecordingAndPlay();
}

void CPKAudioPlayerManager::setHoldFlag() noexcept
{
    stallCounter.store (0);
    holdFlag.store (true);
}

bool CPKAudioPlayerManager::storeTempo (double t) noexcept
{
    if (! std::isfinite (t) || t <= 0.0)
        return false;
    const bool changed = tempo.exchange (t) != t;
    // The audio clock advances by 1 / this ratio, so the clamp holds for it as well.
    stretchRatio.store (clampFactor (1.0 / t));
    return changed;
}

bool CPKAudioPlayerManager::storePitch (double x) noexcept
{
    if (! std::isfinite (x))
        return false;
    const double clamped = clampFactor (x);
    return pitch.exchange (clamped) != clamped;
}

// A change of these is part of the song's state the auto-save copy keeps, so the listeners hear of it.
// Stored under the player lock, so that a song picked meanwhile on another thread either saves the
// new value for the song being left or takes its own after it, and the user's value is never lost.
void CPKAudioPlayerManager::setTempo (double t) noexcept
{
    bool changed = false;
    {
        CMBXScopedLock guard (getClassLock());
        changed = storeTempo (t);
    }
    if (changed)
        notify ([this] (CPKAudioPlayerManagerListener& l) { l.tempoOrPitchChanged (this); });
}

void CPKAudioPlayerManager::setPitch (double x) noexcept
{
    bool changed = false;
    {
        CMBXScopedLock guard (getClassLock());
        changed = storePitch (x);
    }
    if (changed)
        notify ([this] (CPKAudioPlayerManagerListener& l) { l.tempoOrPitchChanged (this); });
}

void CPKAudioPlayerManager::setTempoChangeEnabled (bool on) noexcept
{
    if (tempoChangeOn.exchange (on) != on)
        notify ([this] (CPKAudioPlayerManagerListener& l) { l.tempoOrPitchChanged (this); });
}

void CPKAudioPlayerManager::setPitchChangeEnabled (bool on) noexcept
{
    if (pitchChangeOn.exchange (on) != on)
        notify ([this] (CPKAudioPlayerManagerListener& l) { l.tempoOrPitchChanged (this); });
}

void CPKAudioPlayerManager::setLoopEnabled (bool on)
{
    CMBXScopedLock guard (getClassLock());
    if (loopOn.load() == on)
        return;
    loopOn.store (on);
    if (currentInput != nullptr || ! currentSongId.isNull())
    {
        const double pos = position.load();
        double target = pos;
        if (on && pos >= loopEnd.load() && repeatMode.load() == 2)
            target = loopStart.load();
        if (target >= loopEnd.load() - 0.3 || target != pos)
        {
            seekTarget.store (target);
            wakeThread();
        }
    }
    notify ([&] (CPKAudioPlayerManagerListener& l) { l.loopEnabledChanged (this, on); });
}

double CPKAudioPlayerManager::setLoopStart (double t)
{
    bool full = false;
    {
        CMBXScopedLock guard (getClassLock());
        if (! std::isfinite (t))
            return loopStart.load();
        t = std::clamp (t, 0.0, std::max (0.0, songLength.load()));
        t = std::min (t, loopEnd.load());
        loopStart.store (t);
        if (loopOn.load())
            setPosition (position.load());
        if (sequence != nullptr)
        {
            const int index = sequence->getLoopStartMarkerIndex();
            if (index >= 0)
                sequence->setMarkerTime (index, t);
            else
            {
                sequence->insertMarker (t, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopStartFlag, false);
                full = sequence->wasRefusedAsFull();
            }
        }
    }
    if (full && alertSink)
        alertSink ("AlertDialogWindow_MarkersAreFull_Title", "AlertDialogWindow_MarkersAreFull_Message", {});
    return loopStart.load();
}

double CPKAudioPlayerManager::setLoopEnd (double t)
{
    bool full = false;
    {
        CMBXScopedLock guard (getClassLock());
        if (! std::isfinite (t))
            return loopEnd.load();
        t = std::clamp (t, 0.0, std::max (0.0, songLength.load()));
        t = std::max (t, loopStart.load());
        loopEnd.store (t);
        if (loopOn.load())
        {
            // One jump for one move: a seek already on its way is only kept inside the loop, and an
            // end still ahead of the position is met by cutting the read-ahead there (the thread),
            // not by a seek to where the music already is, whose pre-roll is heard as silence.
            const double target = seekTarget.load();
            if (target >= 0.0)
            {
                if (target >= t)
                    setPosition (loopStart.load());
            }
            else if (position.load() >= t || repeatMode.load() != 2)
                setPosition (position.load() >= t ? loopStart.load() : position.load());
            else
            {
                loopEndCut.store (t);
                wakeThread();
            }
        }
        if (sequence != nullptr)
        {
            const int index = sequence->getLoopEndMarkerIndex();
            if (index >= 0)
                sequence->setMarkerTime (index, t);
            else
            {
                sequence->insertMarker (t, juce::Uuid::null(), juce::Uuid::null(), 0, CPKSeqPlayer::loopEndFlag, false);
                full = sequence->wasRefusedAsFull();
            }
        }
    }
    if (full && alertSink)
        alertSink ("AlertDialogWindow_MarkersAreFull_Title", "AlertDialogWindow_MarkersAreFull_Message", {});
    return loopEnd.load();
}
