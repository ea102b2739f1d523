#include "common/player/SettingsUpdateChecker.h"

#include <gtest/gtest.h>

namespace
{
struct LibraryOwner : CMBXListenerOwner<CPKLibraryListener>
{
    CMBXCriticalSection lock;
    CMBXCriticalSection& getLock() override { return lock; }
    template <typename Fn>
    void notify (Fn&& fn) { callListeners (fn); }
};

struct PlayerOwner : CMBXListenerOwner<CPKAudioPlayerManagerListener>
{
    CMBXCriticalSection lock;
    CMBXCriticalSection& getLock() override { return lock; }
    template <typename Fn>
    void notify (Fn&& fn) { callListeners (fn); }
};

struct Fixture
{
    LibraryOwner library;
    PlayerOwner player;
    CPKManualTickSource* clock = nullptr;
    int saves = 0;
    bool saveSucceeds = true;
    std::unique_ptr<SettingsUpdateChecker> checker;

    Fixture()
    {
        auto ticks = std::make_unique<CPKManualTickSource>();
        clock = ticks.get();
        checker = std::make_unique<SettingsUpdateChecker> (120000, &library, &player,
                                                           [this] { ++saves; return saveSucceeds; }, std::move (ticks));
    }
};
} // namespace

TEST (SettingsUpdateChecker, OnlyContentAndMarkerChangesCauseAWriteAtTheNextTick)
{
    using L = CPKLibraryListener;
    using P = CPKAudioPlayerManagerListener;
    struct Case
    {
        const char* name;
        std::function<void (Fixture&)> notify;
        bool marks;
    };
    const juce::Uuid id;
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
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f;
        f.clock->advance (120000);
        EXPECT_EQ (f.saves, 0); // nothing changed
        c.notify (f);
        c.notify (f); // several changes in one period: one write
        f.clock->advance (119999);
        EXPECT_EQ (f.saves, 0);
        f.clock->advance (1);
        EXPECT_EQ (f.saves, c.marks ? 1 : 0);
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
    EXPECT_EQ (f.saves, 1);
    EXPECT_TRUE (f.checker->isDirty());
    f.saveSucceeds = true;
    f.clock->advance (120000);
    EXPECT_EQ (f.saves, 2);
    EXPECT_FALSE (f.checker->isDirty());
}

TEST (SettingsUpdateChecker, DeletedWhileDirtyWritesNothingAndUnregisters)
{
    Fixture f;
    f.checker->markDirty();
    f.checker.reset();
    EXPECT_EQ (f.saves, 0);
    EXPECT_EQ (f.library.getNumListeners(), 0u);
    EXPECT_EQ (f.player.getNumListeners(), 0u);
}
