#pragma once

#include "common/engine/CPKEffectListener.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_events/juce_events.h>

class AudioEffectX;
class CPKTunerManager;

// What a tuner display is told: a pitch found or lost, the note, and the needle in cents. Every
// notice has an empty default and arrives on the message thread.
class CPKTunerManagerListener
{
public:
    virtual ~CPKTunerManagerListener() = default;
    virtual void pitchDetected (CPKTunerManager*) {}
    virtual void noPitch (CPKTunerManager*) {}
    virtual void noteChanged (CPKTunerManager*, int /*note*/, int /*previousNote*/) {}
    virtual void centsChanged (CPKTunerManager*, float /*cents*/, float /*previousCents*/) {}
};

// True for the five sharp notes C#, D#, F#, G#, A# (1, 3, 6, 8, 10); false for anything else.
bool isSharpNote (int note) noexcept;

// Polls the Tuner module's unit every 20 ms on the message thread, smooths the needle and tells its
// listeners the note and the cents. Stops polling while the Tuner module is bypassed.
class CPKTunerManager : public CMBXSingleton<CPKTunerManager>,
                        public CMBXListenerOwner<CPKTunerManagerListener>,
                        public CPKEffectListener,
                        private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 20;

    // The engine singleton must exist.
    CPKTunerManager();
    // A manager over a given engine and tuner unit (tests, a second engine); either may be null.
    CPKTunerManager (CPKEffectManager* engine, AudioEffectX* tunerUnit);
    ~CPKTunerManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }

    // [message] One poll; the timer calls it.
    void poll();
    bool isPolling() const { return isTimerRunning(); }

    void selectedModuleChanged (CPKEffectManager*, int newModule, int oldModule) override;
    void moduleActivated (CPKEffectManager*, int module) override;
    void moduleBypassed (CPKEffectManager*, int module) override;

    // Read by the tuner panes while they paint; smoothNeedle is their switch.
    float cents = -50.0f;
    bool hasPitch = false;
    bool smoothNeedle = true;

    int getNote() const noexcept { return note; }

private:
    void timerCallback() override { poll(); }

    CPKEffectManager* engine = nullptr;
    AudioEffectX* tunerUnit = nullptr;
    int note = -1;
    int previousNote = -1;
    float previousCents = -50.0f;
};
