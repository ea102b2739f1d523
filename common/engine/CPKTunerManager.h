#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

class CPKTunerManager;

// The tuner's note and cents, polled from the tuner unit.
class CPKTunerManagerListener
{
public:
    virtual ~CPKTunerManagerListener() = default;
    virtual void tunerChanged (CPKTunerManager*, int /*note*/, float /*cents*/) {}
};

// Polls the effect chain's tuner unit and tells its listeners the note and cents.
class CPKTunerManager : public CMBXSingleton<CPKTunerManager>, public CMBXListenerOwner<CPKTunerManagerListener>
{
public:
    CPKTunerManager() = default;
    CMBXCriticalSection& getLock() override { return getClassLock(); }
};
