#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class CPKSnapshotManager;
class CPKLibData;

class CPKSnapshotManagerListener
{
public:
    virtual ~CPKSnapshotManagerListener() = default;
    virtual void snapshotLoaded (CPKSnapshotManager*) {}
    virtual void snapshotAdded (CPKSnapshotManager*) {}
};

// Dated snapshots of guitar programs, at most 100, oldest first, kept in the "Snapshots" section of
// the preferences. At start those older than saveDays days are dropped; with saveEnabled off none
// survive the closing of the program. The menu lists them newest first with a clear entry.
//
// Threads: message thread. Every operation on the snapshots or the menu holds the class lock; the
// public settings are written by the preferences page without it.
class CPKSnapshotManager : public CMBXSingleton<CPKSnapshotManager>, public CMBXListenerOwner<CPKSnapshotManagerListener>
{
public:
    static constexpr int maxSnapshots = 100;
    static constexpr int emptyMenuId = 1;
    static constexpr int clearMenuId = 999999;
    // Snapshot menu identifiers follow the position in the list (oldest = firstSnapshotMenuId), so
    // two snapshots never share one and none meets the two fixed identifiers.
    static constexpr int firstSnapshotMenuId = 1000;

    // One entry of the snapshot menu; the effect header turns the list into its popup menu.
    struct MenuEntry
    {
        int id = 0;
        juce::String text;
        bool enabled = true;
        bool separatorBefore = false;
    };

    CPKSnapshotManager();
    ~CPKSnapshotManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }

    // [message] Stores a snapshot of the program (the caller keeps it); nothing for null.
    void addSnapshot (CPKLibData* program);
    // [message] A new program item of the chosen snapshot (the caller owns its reference), or null;
    // clearMenuId deletes every snapshot.
    CPKLibData* loadSnapshot (int menuId);
    void clearSnapshots();
    // [message] Records the settings and hands a copy of the section to the preferences store.
    void saveState();

    int getNumSnapshots() const;
    std::vector<MenuEntry> snapshotMenu;
    int saveDays = 7;
    bool saveEnabled = true;

    // The local calendar date used for pruning (tests move it); today by default.
    std::function<juce::Time()> clock = [] { return juce::Time::getCurrentTime(); };
    // Shown when a snapshot's program is not supported; the program's alert by default.
    std::function<void()> incompatibleProgramAlert;

    // Whether a snapshot taken on (y, m, d) is dropped on the day `today` when kept saveDays days:
    // by the days passed within this month, and as if from last month for any earlier month;
    // a date after today is kept.
    static bool isExpired (int y, int m, int d, juce::Time today, int saveDays);
    static std::unique_ptr<juce::XmlElement> createTimeInfo (juce::Time t);
    static juce::String makeMenuText (const juce::XmlElement& snapshot);
    static bool isLeapYear (int year) noexcept;
    static int daysInMonth (int year, int month) noexcept;

    // Re-reads the section from the preferences and prunes (start-up runs it once).
    void loadState();

private:
    void pruneSnapshots();
    void rebuildMenu();
    bool isEmpty() const;

    std::unique_ptr<juce::XmlElement> working;
};
