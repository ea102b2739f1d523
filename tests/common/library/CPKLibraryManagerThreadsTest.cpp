// The library shared by three threads at once, as in the program: the player writes into song items
// through the data provider, an import thread adds songs, the message thread moves and removes.
// Run under the sanitizer presets this is the check for races; here it checks that nothing is lost
// and every node is freed.

#include "tests/common/library/LibraryManagerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using libtest::idOf;
using M = CPKLibraryManager;

namespace
{
struct CountingListener : CPKLibraryListener
{
    std::atomic<int> calls { 0 };
    void libraryContentsChanged (CPKLibraryManager*, CPKLibData*) override { calls.fetch_add (1); }
    void itemAdded (CPKLibraryManager*, CPKLibData*, CPKLibData*) override { calls.fetch_add (1); }
    void itemRemoved (CPKLibraryManager*, CPKLibData*, CPKLibData*) override { calls.fetch_add (1); }
    void itemModified (CPKLibraryManager*, CPKLibData*) override { calls.fetch_add (1); }
    void libraryRemoved (CPKLibraryManager*, CPKLibData*) override { calls.fetch_add (1); }
};

CPKLibData* addSong (CPKLibraryManager& m, unsigned n, CPKLibData* library, bool notify)
{
    auto e = libtest::xml ("<Item Type=\"Music\" ID=\"" + libtest::hexOf (n) + "\" Name=\"s" + std::to_string (n) + "\"/>");
    return m.addItemFromXml (e.get(), library, { notify, true });
}
} // namespace

TEST (CPKLibraryManagerThreads, PlayerImportAndMessageThreadsTogether)
{
    libtest::ResourceScope resources;
    const auto before = CPKLibData::getLiveNodeCount();
    {
        auto m = std::make_unique<CPKLibraryManager> (libtest::freshFolder ("libthreads"));
        m->initialise();
        CountingListener listener;
        m->addListener (&listener);

        auto* playlist = m->findLibrary (m->addLibrary ("Play", "Local", juce::Uuid::null(), juce::Uuid::null()), nullptr, true);
        auto* imports = m->findLibrary (m->addLibrary ("Imports", "Local", juce::Uuid::null(), juce::Uuid::null()), nullptr, true);
        constexpr unsigned existing = 200;
        for (unsigned i = 1; i <= existing; ++i)
            ASSERT_NE (addSong (*m, i, playlist, false), nullptr);
        m->setDisplayedLibrary (playlist);

        std::atomic<bool> importDone { false };
        std::atomic<int> writes { 0 };

        // The player: finds a song by ID anywhere, writes its state, gives the count back.
        std::thread player ([&]
        {
            unsigned n = 1;
            while (! importDone.load())
            {
                m->lock();
                if (auto* item = m->acquireItem (idOf (n), juce::Uuid::null()))
                {
                    item->getXml()->setAttribute ("StartTime", static_cast<double> (n));
                    m->releaseItem (item);
                    writes.fetch_add (1);
                }
                if (auto* next = m->getNextItem (idOf (n), "Music", true))
                    m->releaseItem (next);
                m->unlock();
                n = n % (existing + 1000) + 1;
            }
        });

        // An import: 1,000 songs into a list of their own, one notice at the end.
        std::thread importer ([&]
        {
            for (unsigned i = 0; i < 1000; ++i)
                addSong (*m, 10000 + i, imports, false);
            m->notifyLibraryContentsChanged (imports);
            importDone.store (true);
        });

        // The message thread: reorders, removes songs, builds folder views, makes and drops folders.
        unsigned removed = 0;
        while (! importDone.load())
        {
            std::vector<juce::Uuid> ids;
            {
                CMBXScopedLock guard (m->getTreeLock());
                if (playlist->children.size() > 3)
                    ids = { playlist->children[1]->id, playlist->children.back()->id };
            }
            m->moveItems (playlist->id, juce::Uuid::null(), ids);
            if (removed < 100)
                m->removeItemById (idOf (existing - removed++), m->findMasterLibrary ("Music"), true);
            auto* folder = m->createFolder ("Scratch", juce::Uuid::null());
            auto* temp = m->createTemporaryLibrary (juce::Uuid (M::myLibraryFolderId));
            m->releaseItem (temp);
            m->removeNode (folder, false);
            (void) m->saveToFile (m->getLibraryFilePath (false));
        }
        player.join();
        importer.join();

        EXPECT_GT (writes.load(), 0);
        EXPECT_EQ (imports->children.size(), 1000u);
        EXPECT_EQ (m->findMasterLibrary ("Music")->children.size(), existing - removed + 1000);
        EXPECT_EQ (playlist->children.size(), existing - removed);
        m->removeListener (&listener);
        m.reset();
    }
    // Every node the three threads made or touched is gone with the manager.
    EXPECT_EQ (CPKLibData::getLiveNodeCount(), before);
}
