// Starts the snapshot manager over the preferences of PLEKTRA_HOME as the program's start-up does,
// prints how many snapshots survived the pruning and writes the file back.
#include "common/app/CPKPreferences.h"
#include "common/import/CPKSnapshotManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cstdio>

int main()
{
    CMBXResource::getInstance();
    auto* prefs = CPKPreferences::getInstance();
    prefs->load();
    auto* snapshots = CPKSnapshotManager::getInstance();
    std::printf ("%d\n", snapshots->getNumSnapshots());
    snapshots->saveState();
    const bool saved = prefs->save();
    CPKSnapshotManager::releaseInstance();
    CPKPreferences::releaseInstance();
    CMBXResource::releaseInstance();
    return saved ? 0 : 1;
}
