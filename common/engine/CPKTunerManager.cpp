/*
 * Turns the tuner unit's raw readings into listener notices. A timer calls poll, which reads note
 * and deviation, moves the needle and compares the result with the previous poll to decide which
 * notices to send. Engine callbacks stop or restart that timer, and note -1 stands for no pitch
 * throughout.
 */
#include "common/engine/CPKTunerManager.h"

#include "common/engine/CPKEffectManager.h"
#include "platform/vst/AudioEffectX.h"

#include <cmath>

bool isSharpNote (int note) noexcept
{
    return note == 1 || note == 3 || note == 6 || note == 8 || note == 10;
}

CPKTunerManager::CPKTunerManager()
    : CPKTunerManager (CPKEffectManager::instance(),
                       CPKEffectManager::instance() != nullptr ? CPKEffectManager::instance()->getEffect (0, 0, -1)
                                                               : nullptr)
{
}

// Both pointers are stored without taking ownership, so the unit must outlive the polling.
CPKTunerManager::CPKTunerManager (CPKEffectManager* e, AudioEffectX* unit) : engine (e), tunerUnit (unit)
{
    if (engine != nullptr)
        engine->addListener (this);
    startTimer (pollIntervalMs);
}

CPKTunerManager::~CPKTunerManager()
{
    CMBXScopedLock guard (getClassLock());
    if (engine != nullptr)
        engine->removeListener (this);
    stopTimer();
}

void CPKTunerManager::poll()
{
    float noteValue = 0.0f;
    float deviation = 0.0f;
    if (tunerUnit != nullptr)
    {
        tunerUnit->vendorSpecific (4, 1, &noteValue, -1.0f);
        tunerUnit->vendorSpecific (4, 2, &deviation, -1.0f);
    }
    // A value that is not a number reads as no pitch rather than as an undefined conversion.
    note = std::isfinite (noteValue) && std::fabs (noteValue) < 1.0e6f ? static_cast<int> (noteValue) : -1;
    // The deviation is a fraction of a semitone step scaled to cents: 0.12 becomes 12. Without a
    // pitch the needle heads for its left end at -50.
    float target = note == -1 ? -50.0f : deviation * 100.0f;
    if (! std::isfinite (target))
        target = previousCents;

    // Each poll covers a tenth of the remaining way: from -50 towards 0 the needle goes to -45,
    // then -40.5. The limit applies to the smoothed needle only.
    if (smoothNeedle)
        cents = juce::jlimit (-50.0f, 50.0f, cents + 0.1f * (target - previousCents));
    else
        cents = target;

    if (note != previousNote)
    {
        // A pitch after silence sends its cents even if the needle has not moved, so a display has
        // a position to start from.
        if (previousNote == -1)
        {
            hasPitch = true;
            callListeners ([this] (CPKTunerManagerListener& l) { l.pitchDetected (this); });
            callListeners ([this] (CPKTunerManagerListener& l) { l.noteChanged (this, note, previousNote); });
            callListeners ([this] (CPKTunerManagerListener& l) { l.centsChanged (this, cents, previousCents); });
        }
        else if (note == -1)
        {
            hasPitch = false;
            callListeners ([this] (CPKTunerManagerListener& l) { l.noPitch (this); });
        }
        else
            callListeners ([this] (CPKTunerManagerListener& l) { l.noteChanged (this, note, previousNote); });
    }
    if (cents != previousCents)
        callListeners ([this] (CPKTunerManagerListener& l) { l.centsChanged (this, cents, previousCents); });
    // Updated last, because the notices above pass the old values along.
    previousCents = cents;
    previousNote = note;
}

void CPKTunerManager::selectedModuleChanged (CPKEffectManager*, int newModule, int oldModule)
{
    // Restarts a running timer when the tuner, module 0, is selected or left; a stopped one stays
    // stopped.
    if (isTimerRunning() && (newModule == 0 || oldModule == 0))
    {
        stopTimer();
        startTimer (pollIntervalMs);
    }
}

void CPKTunerManager::moduleActivated (CPKEffectManager*, int)
{
    if (! isTimerRunning())
        startTimer (pollIntervalMs);
}

void CPKTunerManager::moduleBypassed (CPKEffectManager*, int module)
{
    if (! isTimerRunning() || module != 0)
        return;
    // With polling stopped, poll can no longer report the loss of pitch, so it is reported here.
    stopTimer();
    hasPitch = false;
    callListeners ([this] (CPKTunerManagerListener& l) { l.noPitch (this); });
}
