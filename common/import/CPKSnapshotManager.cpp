#include "common/import/CPKSnapshotManager.h"

#include "common/app/CPKPreferences.h"

CPKSnapshotManager::CPKSnapshotManager()
{
    if (auto* prefs = CPKPreferences::instance())
        if (auto* section = prefs->getSectionElement ("Snapshots", false))
            working = std::make_unique<juce::XmlElement> (*section);
    if (working == nullptr)
        working = std::make_unique<juce::XmlElement> ("Snapshots");
    if (working->hasAttribute ("SaveDays"))
        saveDays = working->getIntAttribute ("SaveDays", 7);
    if (working->hasAttribute ("SaveEnabled"))
        saveEnabled = CPKPreferences::parseBool (working->getStringAttribute ("SaveEnabled"));
}

CPKSnapshotManager::~CPKSnapshotManager() = default;

void CPKSnapshotManager::saveState()
{
    CMBXScopedLock guard (getLock());
    working->setAttribute ("SaveDays", saveDays);
    working->setAttribute ("SaveEnabled", saveEnabled ? 1 : 0);
    if (auto* prefs = CPKPreferences::instance())
        prefs->setSectionElement (new juce::XmlElement (*working));
}
