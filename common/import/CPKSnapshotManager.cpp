/*
 * Keeps stored programs as children of one XML element, working, and derives the menu from it.
 * Each child pairs a copy of a program's Item element with a TimeInfo element. State comes in
 * through loadState, which drops outdated entries, and goes back through saveState, which the
 * destructor calls. Menu identifiers are list positions, so code that adds or removes a child must
 * rebuild the menu as well. Methods call one another with the class lock held, so that lock has to
 * be re-entrant.
 */
#include "common/import/CPKSnapshotManager.h"

#include "common/app/CPKPreferences.h"
#include "common/import/CPKImportAlerts.h"
#include "common/library/CPKLibData.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

namespace
{
juce::String localised (const char* key)
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String();
}

} // namespace

CPKSnapshotManager::CPKSnapshotManager()
{
    incompatibleProgramAlert = [] { CPKImportAlerts::get().showIncompatibleProgram(); };
    // From here on working is never null, and the other methods use it without a test.
    working = std::make_unique<juce::XmlElement> ("Snapshots");
    CMBXScopedLock guard (getClassLock());
    loadState();
}

CPKSnapshotManager::~CPKSnapshotManager() { saveState(); }

void CPKSnapshotManager::loadState()
{
    CMBXScopedLock guard (getClassLock());
    auto* prefs = CPKPreferences::instance();
    auto* root = prefs != nullptr ? prefs->getDocument() : nullptr;
    bool found = false;
    if (root != nullptr)
        for (auto* child : root->getChildWithTagNameIterator ("Snapshots"))
        {
            found = true;
            // With several sections in the document, each replaces the one before and the last one
            // stays. The two settings are read before pruneSnapshots, which depends on them; one
            // that is absent keeps its present value.
            working = std::make_unique<juce::XmlElement> (*child);
            if (working->hasAttribute ("SaveDays"))
                saveDays = working->getIntAttribute ("SaveDays", 7);
            if (working->hasAttribute ("SaveEnabled"))
                saveEnabled = CPKPreferences::parseBool (working->getStringAttribute ("SaveEnabled"));
            pruneSnapshots();
        }
    if (! found)
        working = std::make_unique<juce::XmlElement> ("Snapshots");
    // Needed even after a prune: when no section was found, or saving is off and there was nothing
    // to clear, the menu has not been built yet.
    rebuildMenu();
}

bool CPKSnapshotManager::isLeapYear (int year) noexcept { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int CPKSnapshotManager::daysInMonth (int year, int month) noexcept
{
    if (month == 2)
        return isLeapYear (year) ? 29 : 28;
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// With 7 days and today the 20th, the 13th is dropped and the 14th kept. Across a month's end the
// days of the snapshot's month are added: on 3 March of a common year 28 + 3 - 7 = 24, so 24
// February is dropped and 25 February kept.
bool CPKSnapshotManager::isExpired (int y, int m, int d, juce::Time today, int days)
{
    // A date that names no day (a damaged TimeInfo) is judged as the first valid day before it.
    m = std::clamp (m, 1, 12);
    d = std::clamp (d, 1, daysInMonth (y, m));
    // JUCE counts months from 0, while the stored dates count from 1.
    const int year = today.getYear(), month = today.getMonth() + 1, day = today.getDayOfMonth();
    if (y == year && m == month)
        return d <= day - days;
    // A date after today (the clock was set back) is kept: nothing says how old it is.
    if (y > year || (y == year && m > month))
        return false;
    // Any earlier month counts as the month just before this one, so a snapshot from further back
    // is kept by the days of its own month, not by the days that passed.
    return d <= daysInMonth (y, m) + day - days;
}

void CPKSnapshotManager::pruneSnapshots()
{
    CMBXScopedLock guard (getClassLock());
    if (! saveEnabled)
    {
        clearSnapshots();
        return;
    }
    const auto today = clock();
    // Counts down so that a removal does not shift the children still to be visited. A snapshot
    // without TimeInfo has no known age and stays.
    for (int i = working->getNumChildElements(); --i >= 0;)
    {
        auto* snapshot = working->getChildElement (i);
        auto* time = snapshot != nullptr ? snapshot->getChildByName ("TimeInfo") : nullptr;
        if (time == nullptr)
            continue;
        if (isExpired (time->getIntAttribute ("Year"), time->getIntAttribute ("Month"), time->getIntAttribute ("DayOfMonth"), today, saveDays))
            working->removeChildElement (snapshot, true);
    }
    rebuildMenu();
}

int CPKSnapshotManager::getNumSnapshots() const
{
    CMBXScopedLock guard (getClassLock());
    return working->getNumChildElements();
}

// Takes no lock itself; loadSnapshot and clearSnapshots call it with the lock held.
bool CPKSnapshotManager::isEmpty() const { return working->getNumChildElements() == 0; }

// The month and weekday names are stored in English whatever the display language, and
// makeMenuText uses the weekday as the key for its translation. Both tables follow JUCE's
// numbering, in which January and Sunday are 0.
std::unique_ptr<juce::XmlElement> CPKSnapshotManager::createTimeInfo (juce::Time t)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    static const char* const weekdays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    auto e = std::make_unique<juce::XmlElement> ("TimeInfo");
    const int hours = t.getHours();
    e->setAttribute ("Year", t.getYear());
    e->setAttribute ("Month", t.getMonth() + 1);
    e->setAttribute ("MonthName", months[t.getMonth()]);
    e->setAttribute ("DayOfMonth", t.getDayOfMonth());
    e->setAttribute ("DayOfWeek", t.getDayOfWeek());
    e->setAttribute ("WekdayName", weekdays[t.getDayOfWeek()]); // the attribute's name as every stored file spells it
    e->setAttribute ("Hours", hours);
    e->setAttribute ("IsAfternoon", hours >= 12 ? 1 : 0);
    // Hour 0 gives 12, 12 stays 12 and 15 gives 3; IsAfternoon tells midnight from noon.
    e->setAttribute ("HoursInAmPm", hours == 0 ? 12 : (hours > 12 ? hours - 12 : hours));
    e->setAttribute ("Minutes", t.getMinutes());
    e->setAttribute ("Seconds", t.getSeconds());
    e->setAttribute ("Milliseconds", t.getMilliseconds());
    e->setAttribute ("IsDaylightSavingTime", t.isDaylightSavingTime() ? 1 : 0);
    return e;
}

// Builds the text from the stored attributes alone: an item named Lead, taken on Tuesday 3 March
// at 15:20:45, reads "Lead : Tue, Mar 3, 3:20:45 PM" outside Japanese. If Item or TimeInfo is
// missing the text is empty.
juce::String CPKSnapshotManager::makeMenuText (const juce::XmlElement& snapshot)
{
    auto* item = snapshot.getChildByName ("Item");
    auto* time = snapshot.getChildByName ("TimeInfo");
    if (item == nullptr || time == nullptr)
        return {};
    const auto name = item->getStringAttribute ("Name");
    auto number = [time] (const char* key) { return juce::String (time->getIntAttribute (key)); };
    const juce::String ap = CPKPreferences::parseBool (time->getStringAttribute ("IsAfternoon")) ? "PM" : "AM";
    const auto clockText = number ("HoursInAmPm") + ":" + number ("Minutes") + ":" + number ("Seconds") + " " + ap;
    const auto weekday = time->getStringAttribute ("WekdayName");
    if (localised ("Common_Language") == "ja")
    {
        static const char* const names[][2] = { { "Mon", "Menu_Snapshot_Monday" },     { "Tue", "Menu_Snapshot_Tuesday" },
                                                 { "Wed", "Menu_Snapshot_Wednesday" }, { "Thu", "Menu_Snapshot_Thursday" },
                                                 { "Fri", "Menu_Snapshot_Friday" },    { "Sat", "Menu_Snapshot_Saturday" },
                                                 { "Sun", "Menu_Snapshot_Sunday" } };
        // A weekday that is not in the table is shown as stored.
        auto day = weekday;
        for (const auto& n : names)
            if (weekday == n[0])
                day = localised (n[1]);
        return name + " : " + number ("Month") + localised ("Menu_Snapshot_Month") + number ("DayOfMonth")
               + localised ("Menu_Snapshot_Day") + day + clockText;
    }
    return name + " : " + weekday + ", " + time->getStringAttribute ("MonthName") + " " + number ("DayOfMonth") + ", " + clockText;
}

void CPKSnapshotManager::rebuildMenu()
{
    CMBXScopedLock guard (getClassLock());
    snapshotMenu.clear();
    const int n = working->getNumChildElements();
    if (n == 0)
    {
        snapshotMenu.push_back ({ emptyMenuId, localised ("Menu_Snapshot_Unsaved"), false, false });
        return;
    }
    // The newest comes first, but identifiers still follow the list position: three snapshots
    // appear as 1002, 1001, 1000. One with an empty text keeps its entry.
    for (int i = n; --i >= 0;)
        snapshotMenu.push_back ({ firstSnapshotMenuId + i, makeMenuText (*working->getChildElement (i)), true, false });
    snapshotMenu.push_back ({ clearMenuId, localised ("Menu_Snapshot_ClearSnapshot"), true, true });
}

void CPKSnapshotManager::addSnapshot (CPKLibData* program)
{
    if (program == nullptr || program->getXml() == nullptr)
        return;
    {
        CMBXScopedLock guard (getClassLock());
        // The oldest snapshot makes room before the new one is appended, so a list of 100 stays at
        // 100.
        if (working->getNumChildElements() >= maxSnapshots)
            working->removeChildElement (working->getChildElement (0), true);
        auto* snapshot = new juce::XmlElement ("Snapshot");
        // A default juce::Uuid is already a random one, so the snapshot gets an ID even without
        // the GUID manager.
        juce::Uuid id;
        if (auto* guids = CPKGuidManager::instance())
            id = guids->createGuid();
        snapshot->setAttribute ("ID", id.toString());
        // A copy, so later edits to the program do not reach the snapshot. Loading and the menu
        // text look for this child under the tag Item.
        snapshot->addChildElement (new juce::XmlElement (*program->getXml()));
        snapshot->addChildElement (createTimeInfo (juce::Time::getCurrentTime()).release());
        working->addChildElement (snapshot);
        // Rebuilt before the listeners are called, so they find the new entry in the menu. They
        // run with the class lock held.
        rebuildMenu();
        callListeners ([this] (CPKSnapshotManagerListener& l) { l.snapshotAdded (this); });
    }
}

CPKLibData* CPKSnapshotManager::loadSnapshot (int menuId)
{
    bool unsupported = false;
    {
        CMBXScopedLock guard (getClassLock());
        if (isEmpty())
            return nullptr;
        if (menuId == clearMenuId)
        {
            clearSnapshots();
            return nullptr;
        }
        // Identifier 1002 means child 2, the third oldest. An identifier below 1000, such as
        // emptyMenuId, is refused by the next test, and a position past the end gives null.
        auto* snapshot = working->getChildElement (menuId - firstSnapshotMenuId);
        if (menuId < firstSnapshotMenuId || snapshot == nullptr)
            return nullptr;
        auto* item = snapshot->getChildByName ("Item");
        // The program is made from a copy, so the snapshot stays in the list and can be loaded
        // again.
        auto* program = item != nullptr ? CPKLibData::createFromXml (std::make_unique<juce::XmlElement> (*item)) : nullptr;
        if (program == nullptr)
            return nullptr;
        if (CPKLibData::isItemSupported (program))
        {
            callListeners ([this] (CPKSnapshotManagerListener& l) { l.snapshotLoaded (this); });
            return program;
        }
        // This program will not reach the caller, so its reference is given back here;
        // snapshotLoaded is not sent for it.
        program->release();
        unsupported = true;
    }
    // The alert waits for the user: the class lock is given back first, so nothing else that needs
    // the manager blocks behind a dialog.
    if (unsupported && incompatibleProgramAlert)
        incompatibleProgramAlert();
    return nullptr;
}

void CPKSnapshotManager::clearSnapshots()
{
    CMBXScopedLock guard (getClassLock());
    if (isEmpty())
        return;
    // Only the children go; the settings stored as attributes of the section remain.
    working->deleteAllChildElements();
    rebuildMenu();
}

void CPKSnapshotManager::saveState()
{
    CMBXScopedLock guard (getClassLock());
    working->setAttribute ("SaveDays", saveDays);
    working->setAttribute ("SaveEnabled", saveEnabled ? "1" : "0");
    // Clearing comes before the copy below, so the stored section holds no snapshots. The live
    // list and its menu are emptied too.
    if (! saveEnabled)
        clearSnapshots();
    if (auto* prefs = CPKPreferences::instance())
        prefs->setSectionElement (new juce::XmlElement (*working));
}
