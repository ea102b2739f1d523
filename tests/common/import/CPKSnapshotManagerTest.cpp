/*
 * Exercises the snapshot manager's in-memory list and menu, the time record and text of one
 * snapshot, and what survives in the preferences. Snapshots brings up the program's singletons and
 * then the manager, so a second Snapshots in the same test starts from what the first one saved.
 * saveState() puts the snapshots into the preferences and a following save() puts those on disk,
 * so the tests keep that order. Pruning depends on today's date and therefore runs in a separate
 * probe process under a faked clock.
 */
#include "common/import/CPKSnapshotManager.h"

#include "ImportTestSupport.h"
#include "common/library/CPKLibData.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The caller gets a reference of its own and must release() it, as add() does once the manager has
// been given the program.
CPKLibData* program (const juce::String& name)
{
    auto e = std::make_unique<juce::XmlElement> ("Item");
    e->setAttribute ("ID", juce::Uuid().toString());
    e->setAttribute ("Type", "Effect");
    e->setAttribute ("Name", name);
    e->createNewChildElement ("Routing")->setAttribute ("Module", 3);
    return CPKLibData::createFromXml (std::move (e));
}

// Member order matters: program is built before the initialiser asks for the manager, and the
// destructor body releases the manager before program's own destructor releases the preferences.
struct Snapshots
{
    importtest::Program program;
    CPKSnapshotManager* manager;
    Snapshots() : manager (CPKSnapshotManager::getInstance()) {}
    ~Snapshots() { CPKSnapshotManager::releaseInstance(); }
    void add (const juce::String& name)
    {
        auto* p = ::program (name);
        manager->addSnapshot (p);
        p->release();
    }
};

// A "Snapshot" element taken on the given day.
juce::XmlElement* snapshotOn (int y, int m, int d)
{
    // Ownership passes to the element it is added to. Month counts from 1 here, unlike the month
    // of juce::Time, which counts from 0.
    auto* s = new juce::XmlElement ("Snapshot");
    s->setAttribute ("ID", juce::Uuid().toString());
    s->createNewChildElement ("Item")->setAttribute ("Name", "P");
    auto* t = s->createNewChildElement ("TimeInfo");
    t->setAttribute ("Year", y);
    t->setAttribute ("Month", m);
    t->setAttribute ("DayOfMonth", d);
    return s;
}
} // namespace

TEST (CPKSnapshotManager, TheHundredAndFirstDropsTheOldestAndMenuIdsNeverCollide)
{
    Snapshots s;
    ASSERT_EQ (s.manager->snapshotMenu.size(), 1u);
    EXPECT_EQ (s.manager->snapshotMenu[0].id, CPKSnapshotManager::emptyMenuId);
    EXPECT_FALSE (s.manager->snapshotMenu[0].enabled);
    for (int i = 0; i < 101; ++i)
        s.add ("P" + juce::String (i));
    EXPECT_EQ (s.manager->getNumSnapshots(), 100);
    const auto& menu = s.manager->snapshotMenu;
    ASSERT_EQ (menu.size(), 101u);
    EXPECT_EQ (menu.back().id, CPKSnapshotManager::clearMenuId);
    EXPECT_TRUE (menu.back().separatorBefore);
    std::set<int> ids;
    // Stops before the last entry, the one that clears the list, so the 100 snapshot entries are
    // compared among themselves.
    for (size_t i = 0; i + 1 < menu.size(); ++i)
    {
        ids.insert (menu[i].id);
        EXPECT_NE (menu[i].id, CPKSnapshotManager::emptyMenuId);
        EXPECT_NE (menu[i].id, CPKSnapshotManager::clearMenuId);
    }
    EXPECT_EQ (ids.size(), 100u);
    EXPECT_TRUE (menu.front().text.startsWith ("P100 : ")) << "newest first";
    EXPECT_TRUE (menu[99].text.startsWith ("P1 : ")) << "P0 was dropped";

    // Newest first, entry i holds P(100 - i), so entry 5 is P95.
    auto* loaded = s.manager->loadSnapshot (menu[5].id);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getXml()->getStringAttribute ("Name"), "P95");
    loaded->release();
    EXPECT_EQ (s.manager->loadSnapshot (12345), nullptr);
    // The clearing entry returns null as an unknown ID does, but it also empties the list and
    // leaves a menu of one entry.
    EXPECT_EQ (s.manager->loadSnapshot (CPKSnapshotManager::clearMenuId), nullptr);
    EXPECT_EQ (s.manager->getNumSnapshots(), 0);
    EXPECT_EQ (s.manager->snapshotMenu.size(), 1u);
}

TEST (CPKSnapshotManager, MenuTextAndTimeInfo)
{
    const juce::Time t (2027, 2, 18, 0, 5, 9, 250, true); // Thursday 18 March 2027, 00:05:09
    auto info = CPKSnapshotManager::createTimeInfo (t);
    EXPECT_EQ (info->getStringAttribute ("MonthName"), "Mar");
    EXPECT_EQ (info->getStringAttribute ("WekdayName"), "Thu");
    // Hour 0 is shown as 12 with IsAfternoon 0. Minutes and seconds get no leading zero, so
    // 00:05:09 reads 12:5:9 AM.
    EXPECT_EQ (info->getIntAttribute ("HoursInAmPm"), 12);
    EXPECT_EQ (info->getIntAttribute ("IsAfternoon"), 0);
    juce::XmlElement snapshot ("Snapshot");
    snapshot.createNewChildElement ("Item")->setAttribute ("Name", "Lead");
    snapshot.addChildElement (info.release());
    EXPECT_EQ (CPKSnapshotManager::makeMenuText (snapshot), "Lead : Thu, Mar 18, 12:5:9 AM");
    snapshot.removeChildElement (snapshot.getChildByName ("TimeInfo"), true);
    EXPECT_EQ (CPKSnapshotManager::makeMenuText (snapshot), "");
}

TEST (CPKSnapshotManager, RoundTripThroughPreferencesFile)
{
    juce::File file;
    {
        Snapshots s;
        s.add ("Crunch");
        s.add ("Clean");
        s.manager->saveDays = 3;
        s.manager->saveState();
        // Program's constructor turned saving off, so it has to be on again before save().
        s.program.prefs->setSavingEnabled (true);
        ASSERT_TRUE (s.program.prefs->save());
        file = s.program.prefs->getFile();
    }
    EXPECT_EQ (importtest::xpath (file, "count(/Preferences/Snapshots/Snapshot)"), "2");
    EXPECT_EQ (importtest::xpath (file, "string(/Preferences/Snapshots/@SaveDays)"), "3");
    EXPECT_EQ (importtest::xpath (file, "string(/Preferences/Snapshots/@SaveEnabled)"), "1");
    // The file keeps the order of adding, oldest first, the reverse of the menu.
    EXPECT_EQ (importtest::xpath (file, "string(/Preferences/Snapshots/Snapshot[2]/Item/@Name)"), "Clean");
    EXPECT_EQ (importtest::xpath (file, "count(/Preferences/Snapshots/Snapshot[1]/TimeInfo/@WekdayName)"), "1");
    {
        Snapshots s;
        EXPECT_EQ (s.manager->getNumSnapshots(), 2);
        EXPECT_EQ (s.manager->saveDays, 3);
        s.manager->saveEnabled = false;
        s.manager->saveState();
        EXPECT_EQ (s.manager->getNumSnapshots(), 0) << "closing with saving off deletes them";
    }
}

// Kept 7 days: within this month by the days passed; a snapshot of any earlier month as if it came
// from last month (so one from further back can outlive its days); one dated after today is kept.
TEST (CPKSnapshotManager, PrunedByTheMonthRuleUnderFaketime)
{
    ASSERT_TRUE (plektra::test::hasProgram ("faketime"));
    struct Row
    {
        const char* taken;
        const char* start;
        int kept;
    };
    // The rows of an earlier month fit one sum: the length of the snapshot's own month, minus its
    // day, plus today's day. Taken 2027-01-30 and seen on 03-05 that is 31 - 30 + 5 = 6, kept; on
    // 03-06 it is 7, dropped. Leap years count: 2028-02-28 seen on 03-06 gives 29 - 28 + 6 = 7,
    // dropped.
    const Row rows[] = { { "2027-01-02", "2027-01-09", 0 }, { "2027-01-02", "2027-01-08", 1 }, { "2027-02-28", "2027-03-07", 0 },
                         { "2027-02-28", "2027-03-06", 1 }, { "2027-01-30", "2027-03-05", 1 }, { "2027-01-30", "2027-03-06", 0 },
                         { "2027-01-30", "2027-02-05", 1 }, { "2028-02-28", "2028-03-06", 0 }, { "2026-12-30", "2027-01-05", 1 },
                         { "2026-11-30", "2027-01-02", 1 }, { "2025-06-20", "2027-03-10", 0 }, { "2027-04-01", "2027-03-10", 1 },
                         { "2027-03-20", "2027-03-10", 1 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.taken) + " at " + row.start);
        juce::File file;
        {
            importtest::Program program;
            auto* section = program.prefs->getSectionElement ("Snapshots", true);
            // The rows share one preferences file, so a snapshot kept by an earlier row would
            // otherwise be counted again.
            section->deleteAllChildElements();
            section->setAttribute ("SaveDays", 7);
            section->setAttribute ("SaveEnabled", 1);
            const auto date = juce::StringArray::fromTokens (row.taken, "-", "");
            section->addChildElement (snapshotOn (date[0].getIntValue(), date[1].getIntValue(), date[2].getIntValue()));
            program.prefs->setSavingEnabled (true);
            ASSERT_TRUE (program.prefs->save());
            file = program.prefs->getFile();
        }
        const std::string expected = std::to_string (row.kept);
        std::string kept;
        // The block above has closed, so this process has let go of the preferences before the
        // probe loads, prunes and rewrites them. An exit code of 0 means the probe's save
        // succeeded; its printed count must agree with the file.
        ASSERT_EQ (plektra::test::runProgram ({ "faketime", std::string (row.start) + " 12:00:00", PLEKTRA_SNAPSHOT_PROBE }, &kept), 0);
        EXPECT_EQ (juce::String (kept).trim().toStdString(), expected);
        EXPECT_EQ (importtest::xpath (file, "count(/Preferences/Snapshots/Snapshot)"), expected);
    }
}
