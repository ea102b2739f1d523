#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <memory>

class CPKSnapshotManager;

class CPKSnapshotManagerListener
{
public:
    virtual ~CPKSnapshotManagerListener() = default;
    virtual void snapshotsChanged (CPKSnapshotManager*) {}
};

// Dated snapshots of the effect settings, kept in the "Snapshots" section of the preferences.
class CPKSnapshotManager : public CMBXSingleton<CPKSnapshotManager>, public CMBXListenerOwner<CPKSnapshotManagerListener>
{
public:
    // Reads the Snapshots section (SaveDays default 7, SaveEnabled default on).
    CPKSnapshotManager();
    ~CPKSnapshotManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }

    // [message] Writes SaveDays and SaveEnabled and hands the section to the preferences store.
    void saveState();

    int getSaveDays() const noexcept { return saveDays; }
    bool isSaveEnabled() const noexcept { return saveEnabled; }

private:
    std::unique_ptr<juce::XmlElement> working;
    int saveDays = 7;
    bool saveEnabled = true;
};
