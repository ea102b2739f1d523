/*
 * Drives a SettingsUpdateChecker with notifications sent by hand and a clock moved by hand, so
 * that two-minute periods pass without waiting. A notification or markDirty() leaves the checker
 * dirty, the clock's next tick calls the save callback, and the callback's result decides whether
 * it stays dirty. The fixture counts those calls, and the tests compare the count just before and
 * just after a tick. The last test needs no fixture: it changes the process environment and puts
 * it back.
 */
#include "common/player/SettingsUpdateChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Stands in for the library as a source of notifications. notify() hands a callable to the base's
// callListeners, so a test can send a callback without a real library behind it; the base gets its
// lock through getLock().
struct LibraryOwner : CMBXListenerOwner<CPKLibraryListener>
{
    CMBXCriticalSection lock;
    CMBXCriticalSection& getLock() override { return lock; }
    template <typename Fn>
    void notify (Fn&& fn) { callListeners (fn); }
};

// The same for player callbacks. It has its own lock and listener list, so a test can count the
// checker's registration here separately.
struct PlayerOwner : CMBXListenerOwner<CPKAudioPlayerManagerListener>
{
    CMBXCriticalSection lock;
    CMBXCriticalSection& getLock() override { return lock; }
    template <typename Fn>
    void notify (Fn&& fn) { callListeners (fn); }
};

// The same for engine callbacks; the checker is attached to it by listenToEngine() and not by its
// constructor.
struct EngineOwner : CMBXListenerOwner<CPKEffectListener>
{
    CMBXCriticalSection lock;
    CMBXCriticalSection& getLock() override { return lock; }
    template <typename Fn>
    void notify (Fn&& fn) { callListeners (fn); }
};

// The checker is declared last and so destroyed first, while the three owners it is registered
// with, and the members its save callback uses, still exist. Keep that order when adding members.
struct Fixture
{
    LibraryOwner library;
    PlayerOwner player;
    EngineOwner engine;
    // Not owned: the tick source moves into the checker, so this pointer must not be used once the
    // checker has been reset.
    CPKManualTickSource* clock = nullptr;
    // Counts calls of the save callback, failed ones included, since it is raised before the
    // result is returned.
    int saves = 0;
    // Read at each call, so a test can change the outcome between two ticks.
    bool saveSucceeds = true;
    std::unique_ptr<SettingsUpdateChecker> checker;

    Fixture()
    {
        auto ticks = std::make_unique<CPKManualTickSource>();
        // Taken before the move below, which leaves `ticks` empty.
        clock = ticks.get();
        // The callback captures `this`, so the fixture must stay where it was built for as long as
        // the checker lives.
        checker = std::make_unique<SettingsUpdateChecker> (120000, &library, &player,
                                                           [this] { ++saves; return saveSucceeds; }, std::move (ticks));
        checker->listenToEngine (&engine);
    }
};
} // namespace

TEST (SettingsUpdateChecker, OnlyContentAndMarkerChangesCauseAWriteAtTheNextTick)
{
    using L = CPKLibraryListener;
    using P = CPKAudioPlayerManagerListener;
    using E = CPKEffectListener;
    struct Case
    {
        const char* name;
        std::function<void (Fixture&)> notify;
        // True when the notification must lead to one write, false when it must lead to none.
        bool marks;
    };
    const juce::Uuid id;
    // The sender and object pointers are null in every row, so a handler has to decide by the kind
    // of callback alone.
    const std::vector<Case> cases = {
        { "itemModified", [] (Fixture& f) { f.library.notify ([] (L& l) { l.itemModified (nullptr, nullptr); }); }, true },
        { "itemAdded", [] (Fixture& f) { f.library.notify ([] (L& l) { l.itemAdded (nullptr, nullptr, nullptr); }); }, true },
        { "itemRemoved", [] (Fixture& f) { f.library.notify ([] (L& l) { l.itemRemoved (nullptr, nullptr, nullptr); }); }, true },
        { "libraryContentsChanged", [] (Fixture& f) { f.library.notify ([] (L& l) { l.libraryContentsChanged (nullptr, nullptr); }); }, true },
        { "libraryAdded", [] (Fixture& f) { f.library.notify ([] (L& l) { l.libraryAdded (nullptr, nullptr); }); }, true },
        { "libraryRemoved", [] (Fixture& f) { f.library.notify ([] (L& l) { l.libraryRemoved (nullptr, nullptr); }); }, true },
        { "libraryIconChanged", [] (Fixture& f) { f.library.notify ([] (L& l) { l.libraryIconChanged (nullptr, nullptr); }); }, true },
        { "markerAdded", [id] (Fixture& f) { f.player.notify ([id] (P& l) { l.markerAdded (nullptr, 0, id); }); }, true },
        { "markerRemoved", [id] (Fixture& f) { f.player.notify ([id] (P& l) { l.markerRemoved (nullptr, 0, id); }); }, true },
        { "markerMoved", [id] (Fixture& f) { f.player.notify ([id] (P& l) { l.markerMoved (nullptr, 0, id); }); }, true },
        { "tempoOrPitchChanged", [] (Fixture& f) { f.player.notify ([] (P& l) { l.tempoOrPitchChanged (nullptr); }); }, true },
        { "selectedLibraryChanged", [] (Fixture& f) { f.library.notify ([] (L& l) { l.selectedLibraryChanged (nullptr); }); }, false },
        { "displayedLibraryChanged", [] (Fixture& f) { f.library.notify ([] (L& l) { l.displayedLibraryChanged (nullptr, nullptr); }); }, false },
        { "libraryWillBeSaved", [] (Fixture& f) { f.library.notify ([] (L& l) { l.libraryWillBeSaved (nullptr); }); }, false },
        { "playStateChanged", [] (Fixture& f) { f.player.notify ([] (P& l) { l.playStateChanged (nullptr, 2); }); }, false },
        { "loopEnabledChanged", [] (Fixture& f) { f.player.notify ([] (P& l) { l.loopEnabledChanged (nullptr, true); }); }, false },
        { "repeatModeChanged", [] (Fixture& f) { f.player.notify ([] (P& l) { l.repeatModeChanged (nullptr, 2); }); }, false },
        { "markerFlagsChanged", [id] (Fixture& f) { f.player.notify ([id] (P& l) { l.markerFlagsChanged (nullptr, 0, id); }); }, false },
        // The current programs and their edits: the tick writes their edited state too.
        { "guitarProgramChanged", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.guitarProgramChanged (nullptr); }); }, true },
        { "sieveProgramChanged", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.sieveProgramChanged (nullptr); }); }, true },
        { "parameterChanged", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.parameterChanged (nullptr, 0, 0, 3, 5.0, 0.5); }); }, true },
        { "modelChanged", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.modelChanged (nullptr, 3, 1); }); }, true },
        { "moduleOrderChanged", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.moduleOrderChanged (nullptr, 3); }); }, true },
        { "selectedModuleChanged", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.selectedModuleChanged (nullptr, 3, 2); }); }, true },
        { "moduleConnected", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.moduleConnected (nullptr, 3); }); }, true },
        { "moduleDisconnected", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.moduleDisconnected (nullptr, 3); }); }, true },
        { "moduleActivated", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.moduleActivated (nullptr, 3); }); }, true },
        { "moduleBypassed", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.moduleBypassed (nullptr, 3); }); }, true },
        { "guitarProgramEdited", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.guitarProgramEdited (nullptr); }); }, true },
        { "sieveProgramEdited", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.sieveProgramEdited (nullptr); }); }, true },
        { "programModified", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.programModified (nullptr); }); }, true },
        { "controlPedalTargetChanged", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.controlPedalTargetChanged (nullptr); }); }, true },
        // A pedal's position and a comparison are no edits to keep.
        { "expPedalMoved", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.expPedalMoved (nullptr); }); }, false },
        { "guitarProgramCompareOn", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.guitarProgramCompareOn (nullptr); }); }, false },
        { "metronomeSettingsChanged", [] (Fixture& f) { f.engine.notify ([] (E& l) { l.metronomeSettingsChanged (nullptr); }); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new fixture for each row, so that neither a dirty state nor a count carries over from
        // the one before.
        Fixture f;
        // Passes one whole period while clean, which also puts the clock on a tick: the next is
        // exactly 120000 ms away.
        f.clock->advance (120000);
        EXPECT_EQ (f.saves, 0); // nothing changed
        c.notify (f);
        c.notify (f); // several changes in one period: one write
        // One millisecond short of the tick: a change alone must not write at once.
        f.clock->advance (119999);
        EXPECT_EQ (f.saves, 0);
        f.clock->advance (1);
        EXPECT_EQ (f.saves, c.marks ? 1 : 0);
        // Two further periods. A row that marks stays at 1 because the successful save cleared the
        // dirty state; the others stay at 0.
        f.clock->advance (240000);
        EXPECT_EQ (f.saves, c.marks ? 1 : 0); // not again until the next change
    }
}

TEST (SettingsUpdateChecker, AFailedSaveIsTriedAgainAtTheNextTick)
{
    Fixture f;
    f.saveSucceeds = false;
    f.checker->markDirty();
    f.clock->advance (120000);
    // The attempt was made and counted, yet the failure keeps the checker dirty.
    EXPECT_EQ (f.saves, 1);
    EXPECT_TRUE (f.checker->isDirty());
    f.saveSucceeds = true;
    // No new markDirty() comes before this tick, so the second call can only come from the state
    // kept after the failure.
    f.clock->advance (120000);
    EXPECT_EQ (f.saves, 2);
    EXPECT_FALSE (f.checker->isDirty());
}

TEST (SettingsUpdateChecker, DeletedWhileDirtyWritesNothingAndUnregisters)
{
    Fixture f;
    f.checker->markDirty();
    // Destroys only the checker; the owners live on in the fixture and can be asked for their
    // listener counts.
    f.checker.reset();
    EXPECT_EQ (f.saves, 0);
    EXPECT_EQ (f.library.getNumListeners(), 0u);
    EXPECT_EQ (f.player.getNumListeners(), 0u);
    EXPECT_EQ (f.engine.getNumListeners(), 0u);
}

// PLEKTRA_AUTOSAVE_PERIOD_MS shortens the period for a test; a value that is no whole number of
// milliseconds from 1000 to the default period leaves the default.
TEST (SettingsUpdateChecker, ThePeriodComesFromTheEnvironmentWithinBounds)
{
    const char* before = std::getenv ("PLEKTRA_AUTOSAVE_PERIOD_MS");
    // Copied because setenv and unsetenv below may change or invalidate the string getenv points
    // to; afterwards `before` is only tested for null.
    const std::string kept = before != nullptr ? before : "";
    // A null text means the variable is unset, unlike the empty string. 999 and 120001 lie just
    // outside the bounds, "2000ms" and "2e3" start with digits but go on with other characters,
    // and the twenty-digit number overflows a 64-bit integer.
    const std::pair<const char*, int> cases[] = {
        { nullptr, 120000 }, { "", 120000 },      { "2000", 2000 },     { "1000", 1000 },   { "999", 120000 },
        { "0", 120000 },     { "-5000", 120000 }, { "120000", 120000 }, { "120001", 120000 }, { "2000ms", 120000 },
        { "2e3", 120000 },   { "99999999999999999999", 120000 },
    };
    for (auto [text, period] : cases)
    {
        SCOPED_TRACE (text != nullptr ? text : "(unset)");
        if (text != nullptr)
            setenv ("PLEKTRA_AUTOSAVE_PERIOD_MS", text, 1);
        else
            unsetenv ("PLEKTRA_AUTOSAVE_PERIOD_MS");
        // Called anew after every change, so the variable has to be read on each call. A failed
        // EXPECT does not leave the test, so the restoring below is still reached.
        EXPECT_EQ (SettingsUpdateChecker::periodFromEnvironment(), period);
    }
    // Keeps a variable that was set but empty apart from one that was not set at all.
    if (before != nullptr)
        setenv ("PLEKTRA_AUTOSAVE_PERIOD_MS", kept.c_str(), 1);
    else
        unsetenv ("PLEKTRA_AUTOSAVE_PERIOD_MS");
}
