// The library tree's operations: data provider, selection, folders and temporary lists, moves.

#include "tests/common/library/LibraryManagerTestSupport.h"

#include <gtest/gtest.h>

using libtest::Library;
using libtest::Recorder;
using libtest::idOf;
using M = CPKLibraryManager;

// Drives the library manager through its calls and checks the tree that results: order, parents,
// reference counts and the notifications a Recorder heard. An item added by Type lives in a master
// library, while user libraries hold reference entries whose owner is that item, so one song can
// be reached through both. Nodes the manager hands out from acquire, copy, step, temporary and
// filtered calls carry a count, which the test gives back with releaseItem. Where a Recorder is
// declared after the library it is removed before the test ends, since it is destroyed first.
TEST (CPKLibraryManagerTree, BuiltInNodesArePinned)
{
    struct Node
    {
        const char* id;
        const char* tag;
        const char* parent; // null: the root
        const char* name;
    };
    // The IDs other parts of the program name, and the ones generated once for the rest.
    const Node nodes[] = {
        { "f073fb1f90c9214aa6466a5a26af966a", "Folder", nullptr, "Local" },
        { "52edcdf1cc59400ec4f036611a505d63", "Folder", nullptr, "My Library" },
        { "8b632a2dbfaca99b167d83bf2ebc0fc8", "Folder", "52edcdf1cc59400ec4f036611a505d63", "Guitar Programs" },
        { "3f0a9d5e7c2b4e61a8d4b0c7e915f2a3", "Library", "f073fb1f90c9214aa6466a5a26af966a", "All Music" },
        { "be83859c0879f25f413476996e41f87a", "Library", "f073fb1f90c9214aa6466a5a26af966a", "All Effect Programs" },
        { "c17a240d2769d765f8cbcf04f5cfd2e2", "Library", "f073fb1f90c9214aa6466a5a26af966a", "All Sieve Programs" },
        { "a46c1e08d39b4f2c9e7a5b3d60f81c24", "Library", "f073fb1f90c9214aa6466a5a26af966a", "My Recordings" },
        { "304d4d27c8cf982bf581e7da1df0919d", "Library", "f073fb1f90c9214aa6466a5a26af966a", "My Downloads" },
        { "8af74c816552a7feae9f1fd02ea9bdea", "Library", "f073fb1f90c9214aa6466a5a26af966a", "iTunes Library" },
        { "6d17071a6f66a08b1577c4c2d345f6ff", "Library", nullptr, "Top Hit" },
        { "5b8e2f7a1c0d4936b4e8a2d9c7f16e05", "Library", "8b632a2dbfaca99b167d83bf2ebc0fc8", "Preset Guitar Programs" },
        { "d2c94a61e8f54b07a3b1c6e0f9d8725b", "Library", "8b632a2dbfaca99b167d83bf2ebc0fc8", "Preset Sieve Programs" },
    };
    Library lib ("libpinned");
    // The root is dereferenced on the next line and in the loop, so the test stops here when there
    // is none.
    ASSERT_NE (lib->getRoot(), nullptr);
    EXPECT_EQ (lib->getRoot()->id, juce::Uuid ("155835e1e168c622b9897ddb1a5038c1"));
    for (const auto& n : nodes)
    {
        SCOPED_TRACE (n.name);
        auto* node = lib.node (n.id);
        ASSERT_NE (node, nullptr);
        EXPECT_TRUE (M::isBuiltInId (node->id));
        EXPECT_EQ (node->getXml()->getTagName(), n.tag);
        EXPECT_EQ (node->getXml()->getStringAttribute ("Name"), n.name);
        // The parent is looked up by ID in the finished tree, so the order of the table's rows
        // does not matter. Rows with a null parent must hang directly below the root.
        EXPECT_EQ (node->parent, n.parent != nullptr ? lib.node (n.parent) : lib->getRoot());
    }
    // The masters, by their Type.
    EXPECT_EQ (lib->findMasterLibrary ("Music"), lib.node (M::allMusicId));
    EXPECT_EQ (lib->findMasterLibrary ("EffectEx"), lib.node (M::allEffectProgramsId));
    EXPECT_EQ (lib->findMasterLibrary ("Sieve_200"), lib.node (M::allSieveProgramsId));
    // Types without a master library give null. ItemsAddRemoveAndReplace relies on the same Type
    // being refused.
    EXPECT_EQ (lib->findMasterLibrary ("Rhythm"), nullptr);
    // Nothing selected in the preferences: All Effect Programs.
    EXPECT_EQ (lib->getSelectedLibraryId(), juce::Uuid (M::allEffectProgramsId));
}

TEST (CPKLibraryManagerTree, DataProviderFindsCountsAndCopies)
{
    Library lib ("libprovider");
    auto* songs = lib.node (M::allMusicId);
    auto* user = lib.userLibrary ("Mine");
    // Adding with a user library does two things: the song goes into All Music, and a reference
    // entry to it goes into the user library. The returned pointer is the song, not the entry.
    auto* song = lib.add ("Music", 1, user);
    ASSERT_NE (song, nullptr);
    ASSERT_EQ (user->children.size(), 1u);
    CPKLibData* ref = user->children[0];
    EXPECT_EQ (ref->owner, song);

    // A reference entry is found by its own ID anywhere; each acquisition adds a count.
    const auto before = ref->getRefCount();
    CPKLibData* a = lib->acquireItem (ref->id, juce::Uuid::null());
    CPKLibData* b = lib->acquireItem (ref->id, juce::Uuid::null());
    EXPECT_EQ (a, ref);
    EXPECT_EQ (b, ref);
    // Counts are compared with the value read before the two calls, not with a fixed number, so
    // the test does not depend on what else holds the entry. Both calls return the same node, and
    // each needs its own release.
    EXPECT_EQ (ref->getRefCount(), before + 2);
    lib->releaseItem (a);
    lib->releaseItem (b);
    EXPECT_EQ (ref->getRefCount(), before);

    // With a library's ID as second argument the search is made in that library: here the song
    // itself is found in All Music, and the count taken is given back on the next line.
    EXPECT_EQ (lib->acquireItem (song->id, songs->id), song);
    lib->releaseItem (song);
    // A folder is no library: nothing, even though the entry lies below it.
    EXPECT_EQ (lib->acquireItem (ref->id, juce::Uuid (M::myLibraryFolderId)), nullptr);
    EXPECT_EQ (lib->acquireItem (idOf (999), juce::Uuid::null()), nullptr);

    // A copy is new, outside every list, and goes with its count.
    const auto live = CPKLibData::getLiveNodeCount();
    // The live node count is read before the copy is made. After the one release it must be back
    // at that value, which shows that the copy was destroyed and not left behind.
    CPKItemData* copy = lib->copyItem (song->id, juce::Uuid::null());
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy->id, song->id);
    EXPECT_EQ (copy->parent, nullptr);
    lib->releaseItem (copy);
    EXPECT_EQ (CPKLibData::getLiveNodeCount(), live);
    // The original is still the one entry of All Music: copying and releasing neither added to the
    // master nor took anything from it.
    EXPECT_EQ (songs->children.size(), 1u);
}

TEST (CPKLibraryManagerTree, NextAndPreviousInTheDisplayedLibrary)
{
    Library lib ("libstep");
    auto* songs = lib.node (M::allMusicId);
    auto* a = lib.add ("Music", 1);
    auto* b = lib.add ("Music", 2);
    auto* c = lib.add ("Music", 3);
    (void) b;
    EXPECT_EQ (lib->getNextItem (a->id, "Music", true), nullptr); // nothing displayed

    lib->setDisplayedLibrary (songs);
    struct Case
    {
        // True steps with getNextItem, false with getPreviousItem.
        bool next;
        CPKLibData* from;
        bool wrap;
        // Null means that the step ran off the end of the list and wrap was off.
        CPKLibData* expected;
    };
    const Case cases[] = {
        { true, c, false, nullptr }, { true, c, true, a }, { false, a, true, c }, { false, a, false, nullptr }, { true, a, false, b },
    };
    for (const auto& k : cases)
    {
        // The list is a, b, c. The empty Type sets no filter, so the Music items are found. From
        // c, next gives null without wrap and a with it; from a, previous gives null or c in the
        // same way.
        auto* got = k.next ? lib->getNextItem (k.from->id, {}, k.wrap) : lib->getPreviousItem (k.from->id, {}, k.wrap);
        EXPECT_EQ (got, k.expected);
        // A step that finds an item adds a count to it, so each result is released; a null result
        // has nothing to give back.
        if (got != nullptr)
            lib->releaseItem (got);
    }

    // A user library of references steps the same way; one entry with wrap gives itself.
    auto* user = lib.userLibrary ("One");
    lib->addItem (a, user, { false, true });
    lib->setDisplayedLibrary (user);
    CPKLibData* only = user->children[0];
    const auto count = only->getRefCount();
    auto* next = lib->getNextItem (only->id, {}, true);
    auto* previous = lib->getPreviousItem (only->id, {}, true);
    EXPECT_EQ (next, only);
    EXPECT_EQ (previous, only);
    // Both calls return the same entry, yet each adds its own count, so the total rises by 2 and
    // two releases are needed although the pointers are equal.
    EXPECT_EQ (only->getRefCount(), count + 2);
    lib->releaseItem (next);
    lib->releaseItem (previous);
}

TEST (CPKLibraryManagerTree, MoveChildClampsItsIndex)
{
    auto list = libtest::build ("<Library ID=\"" + libtest::hexOf (100) + "\"/>");
    auto other = libtest::build ("<Item Type=\"Music\" ID=\"" + libtest::hexOf (200) + "\"/>");
    auto* listData = dynamic_cast<CPKListData*> (list.get());
    // Keeps the nodes in the order they were appended. The list's own order changes below, but
    // nodes[2] stays the node with number 3.
    std::vector<CPKLibData*> nodes;
    for (unsigned i = 1; i <= 4; ++i)
        nodes.push_back (libtest::append (list.get(), libtest::build ("<Item Type=\"Music\" ID=\"" + libtest::hexOf (i) + "\"/>").release()));
    // An index below zero becomes 0 and one past the end becomes the last place, here 3 for four
    // children. The return value is the place actually reached.
    EXPECT_EQ (listData->moveChild (nodes[2], -5), 0);
    EXPECT_EQ (Library::numbersOf (list.get()), (std::vector<unsigned> { 3, 1, 2, 4 }));
    EXPECT_EQ (listData->moveChild (nodes[2], 100), 3);
    EXPECT_EQ (Library::numbersOf (list.get()), (std::vector<unsigned> { 1, 2, 4, 3 }));
    // A node that is not a child of this list gives -1 and leaves the order as it was.
    EXPECT_EQ (listData->moveChild (other.get(), 0), -1);
    EXPECT_EQ (Library::numbersOf (list.get()), (std::vector<unsigned> { 1, 2, 4, 3 }));
}

TEST (CPKLibraryManagerTree, DestroyingTheManagerEmptiesTheOnlineLibraryLastFirst)
{
    // Declared outside the block because the manager calls it while being destroyed: the recorder
    // must outlive the library.
    Recorder rec;
    {
        Library lib ("libonline");
        auto* online = lib.node (M::topHitId);
        for (unsigned i = 1; i <= 3; ++i)
            libtest::append (online, libtest::build ("<Item Type=\"Effect\" Place=\"Online\" ID=\"" + libtest::hexOf (i) + "\"/>").release());
        lib->addListener (&rec);
        // The listener is still registered at this point, so the removals made during destruction
        // are heard. The online pointer must not be used after this line.
        lib.manager.reset();
    }
    // One call for each of the three items. They were appended as 1, 2, 3 and are removed from the
    // back, so the first call names 3 and the last names 1.
    ASSERT_EQ (rec.heard.size(), 3u);
    EXPECT_EQ (rec.heard[0], "itemRemoved " + libtest::hexOf (3));
    EXPECT_EQ (rec.heard[2], "itemRemoved " + libtest::hexOf (1));
}

TEST (CPKLibraryManagerTree, SelectionAndDisplay)
{
    Library lib ("libselect");
    Recorder rec;
    lib->addListener (&rec);
    auto* effects = lib.node (M::allEffectProgramsId);
    ASSERT_EQ (lib->getSelectedLibrary (false), effects);

    // The same node again: nothing without force; with force one call and the counts as they were.
    const auto count = effects->getRefCount();
    lib->setSelectedLibrary (effects, false);
    EXPECT_TRUE (rec.heard.empty());
    lib->setSelectedLibrary (effects, true);
    // The forced call reaches the listener once, although the selected node has not changed. The
    // count check that follows shows that selecting a node again does not pile up counts on it.
    EXPECT_EQ (rec.count ("selected"), 1u);
    EXPECT_EQ (effects->getRefCount(), count);

    // A folder can be selected by ID; it is no library, but it is the target folder.
    EXPECT_TRUE (lib->selectLibraryById (juce::Uuid (M::localFolderId), false));
    EXPECT_EQ (lib->getSelectedLibrary (false), nullptr);
    EXPECT_EQ (lib->getSelectedLibraryId(), juce::Uuid (M::localFolderId));
    EXPECT_EQ (lib->getTargetFolderId(), juce::Uuid (M::localFolderId));
    // An unknown ID returns false and leaves the earlier selection standing, which the next line
    // checks.
    EXPECT_FALSE (lib->selectLibraryById (idOf (12345), false));
    EXPECT_EQ (lib->getSelectedLibraryId(), juce::Uuid (M::localFolderId));

    // A library in the Guitar Programs folder: that folder is the target; "CantEdit" hides it from
    // the editable query only.
    EXPECT_TRUE (lib->selectLibraryById (juce::Uuid (M::presetGuitarProgramsId), false));
    EXPECT_EQ (lib->getTargetFolderId(), juce::Uuid (M::guitarProgramsFolderId));
    EXPECT_EQ (lib->getSelectedLibrary (true), nullptr);
    EXPECT_EQ (lib->getSelectedLibrary (false), lib.node (M::presetGuitarProgramsId));

    // Displayed library: the same one again calls nobody.
    rec.heard.clear();
    // The recorder was cleared just before, so the two calls must add up to a single notification,
    // the one from the first.
    lib->setDisplayedLibrary (effects);
    lib->setDisplayedLibrary (effects);
    EXPECT_EQ (rec.count ("displayed"), 1u);
    EXPECT_EQ (lib->getDisplayedLibraryId(), effects->id);

    // Nothing selected and My Library gone: no target folder.
    lib->setSelectedLibrary (nullptr, false);
    EXPECT_TRUE (lib->removeNode (lib.node (M::myLibraryFolderId), true));
    EXPECT_EQ (lib->getMyLibraryFolder(), nullptr);
    EXPECT_TRUE (lib->getTargetFolderId().isNull());

    // A deleted built-in library comes back on request only.
    EXPECT_TRUE (lib->removeNodeById (juce::Uuid (M::myDownloadsId), true));
    EXPECT_EQ (lib->getLibrary (juce::Uuid (M::myDownloadsId), false), nullptr);
    rec.heard.clear();
    // The flag asks for a missing built-in library to be created. The new node has the same fixed
    // ID and hangs below the Local folder again, and the listeners hear of one added library.
    auto* again = lib->getLibrary (juce::Uuid (M::myDownloadsId), true);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->id, juce::Uuid (M::myDownloadsId));
    EXPECT_EQ (again->parent, lib.node (M::localFolderId));
    EXPECT_EQ (rec.count ("libraryAdded"), 1u);
    // Only an ID the manager knows as built in can be recreated. Any other gives null even when
    // creation is asked for.
    EXPECT_EQ (lib->getLibrary (idOf (77), true), nullptr);
    lib->removeListener (&rec);
}

TEST (CPKLibraryManagerTree, FoldersTemporaryAndFilteredLibraries)
{
    Library lib ("libfolders");
    Recorder rec;
    lib->addListener (&rec);
    auto* myLibrary = lib.node (M::myLibraryFolderId);

    // An empty name gives the default; the zero ID and a library's ID both mean My Library.
    auto* f1 = lib->createFolder ({}, juce::Uuid::null());
    ASSERT_NE (f1, nullptr);
    EXPECT_EQ (f1->getXml()->getStringAttribute ("Name"), "New Folder");
    EXPECT_EQ (f1->parent, myLibrary);
    auto* f2 = lib->createFolder ("Two", juce::Uuid (M::allMusicId));
    EXPECT_EQ (f2->parent, myLibrary);
    EXPECT_EQ (myLibrary->children.back(), f2);

    // Two libraries below one folder that reference the same song: one entry in the temporary list,
    // the entries by decreasing master ID (the list's sort by OriginalID, decreasing).
    auto* l1 = lib->findLibrary (lib->addLibrary ("L1", "Local", f1->id, juce::Uuid::null()), nullptr, true);
    // addLibrary returns an ID, not a node, so findLibrary is needed to get at the list.
    auto* l2 = lib->findLibrary (lib->addLibrary ("L2", "Local", f1->id, juce::Uuid::null()), nullptr, true);
    ASSERT_EQ (l1->parent, f1);
    auto* song = lib.add ("Music", 1, l1);
    lib->addItem (song, l2, { false, true });
    // The folder now holds four references to three songs: 1 and 3 in L1, 1 and 2 in L2. Song 1 is
    // the duplicate that the temporary list must merge.
    lib.add ("Music", 2, l2);
    lib.add ("Music", 3, l1);
    const auto songCount = song->getRefCount();
    auto* temp = lib->createTemporaryLibrary (f1->id);
    ASSERT_NE (temp, nullptr);
    EXPECT_EQ (temp->getXml()->getStringAttribute ("Name"), "Temp");
    // Three entries, not four. The loop expects the original IDs 3, 2, 1: for i = 0 it compares
    // with idOf (3), for i = 2 with idOf (1).
    ASSERT_EQ (temp->children.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (temp->children[i]->getEffectiveOriginalId(), idOf (3 - (int) i)) << i;
    // The temporary list's single entry for the song adds one count to it. Releasing the list
    // drops its entries too, which brings the song's count back.
    EXPECT_EQ (song->getRefCount(), songCount + 1);
    lib->releaseItem (temp);
    EXPECT_EQ (song->getRefCount(), songCount);

    // A folder without libraries gives an empty list, not null, and that list has to be released
    // like a filled one.
    auto* emptyTemp = lib->createTemporaryLibrary (f2->id);
    EXPECT_TRUE (emptyTemp->children.empty());
    lib->releaseItem (emptyTemp);

    // Filtered copies: exact Types, order indexes of the source with gaps; no types: everything.
    auto* mixed = lib.userLibrary ("Mixed");
    lib.add ("Music", 10, mixed);
    lib.add ("Effect", 11, mixed);
    lib.add ("EffectEx", 12, mixed);
    lib.add ("Effect", 13, mixed);
    // The source order is Music 0, Effect 1, EffectEx 2, Effect 3. Filtering by "Effect" keeps
    // places 1 and 3 and does not take EffectEx as a match.
    auto* onlyEffect = lib->createFilteredLibrary (mixed, juce::StringArray ("Effect"));
    ASSERT_EQ (onlyEffect->children.size(), 2u);
    EXPECT_EQ (onlyEffect->children[0]->orderIndex, 1);
    EXPECT_EQ (onlyEffect->children[1]->orderIndex, 3);
    EXPECT_NE (onlyEffect->id, mixed->id);
    lib->releaseItem (onlyEffect);
    auto* all = lib->createFilteredLibrary (mixed, {});
    ASSERT_EQ (all->children.size(), 4u);
    // The filtered library has an ID of its own, but its entries keep the IDs of the source's
    // entries, so an entry in the copy can be traced back to its source.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (all->children[i]->id, mixed->children[i]->id);
    lib->releaseItem (all);
    // The list holds more than one Type, so there is no single item Type to report.
    EXPECT_TRUE (lib->getLibraryItemType (mixed->id).isEmpty());

    // With My Library deleted, a new folder first brings it back.
    EXPECT_TRUE (lib->removeNode (myLibrary, true));
    rec.heard.clear();
    auto* f3 = lib->createFolder ("Three", juce::Uuid::null());
    ASSERT_NE (f3, nullptr);
    // Two libraryAdded calls: one for My Library coming back, one for the new folder inside it.
    EXPECT_EQ (rec.count ("libraryAdded"), 2u);
    // The parent is compared by ID because My Library is now a new node; myLibrary and the
    // pointers to what lay below it belong to the removed branch.
    EXPECT_EQ (f3->parent->id, juce::Uuid (M::myLibraryFolderId));
    lib->removeListener (&rec);
}

TEST (CPKLibraryManagerTree, MoveItemsTable)
{
    struct Case
    {
        const char* what;
        unsigned anchor; // 0: the start
        std::vector<unsigned> move;
        std::vector<unsigned> expected;
        // Whether listeners get a contents call. Only the row whose anchor is not in the list
        // expects none; rows that change nothing still expect one.
        bool notified;
    };
    // A..E are 1..5; 9 is an entry of another library.
    const Case cases[] = {
        { "D and B after A", 1, { 4, 2 }, { 1, 4, 2, 3, 5 }, true },
        { "E to the start", 0, { 5 }, { 5, 1, 2, 3, 4 }, true },
        { "B and C after C", 3, { 2, 3 }, { 1, 2, 3, 4, 5 }, true },
        { "A after A", 1, { 1 }, { 1, 2, 3, 4, 5 }, true },
        { "C and B after D", 4, { 3, 2 }, { 1, 4, 3, 2, 5 }, true },
        { "anchor of another library", 9, { 2 }, { 1, 2, 3, 4, 5 }, false },
        { "no listed entry is here", 1, { 9, 77 }, { 1, 2, 3, 4, 5 }, true },
        { "empty list", 2, {}, { 1, 2, 3, 4, 5 }, true },
        { "B listed twice", 4, { 2, 2 }, { 1, 3, 4, 2, 5 }, true },
    };
    // Moved entries land behind the anchor in the order given, not in list order: with 4, 2 after
    // 1, the rest 1, 3, 5 becomes 1, 4, 2, 3, 5. An anchor that is itself moved still marks its
    // place, and an entry listed twice moves once.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row starts from a fresh library, so no row sees the order another one left.
        Library lib ("libmove");
        auto* list = lib.userLibrary ("List");
        auto* other = lib.userLibrary ("Other");
        for (unsigned i = 1; i <= 5; ++i)
            lib->addItem (lib.add ("Music", 100 + i), list, { false, true });
        // Entries named 1..5 (own IDs), in this order.
        for (unsigned i = 0; i < 5; ++i)
            list->children[i]->id = idOf (i + 1);
        // Entry 9 exists, but in another library. As an anchor it makes the move do nothing; among
        // the entries to move it is skipped.
        lib->addItem (lib.add ("Music", 200), other, { false, true });
        other->children[0]->id = idOf (9);
        std::vector<int32_t> counts;
        for (auto* e : list->children)
            counts.push_back (e->getRefCount());
        Recorder rec;
        // Added after the setup, so that the calls made while the lists were filled are not
        // counted.
        lib->addListener (&rec);
        std::vector<juce::Uuid> ids;
        for (auto n : c.move)
            ids.push_back (idOf (n));
        lib->moveItems (list->id, c.anchor == 0 ? juce::Uuid::null() : idOf (c.anchor), ids);
        EXPECT_EQ (Library::numbersOf (list), c.expected);
        // One contents call for the whole move, however many entries it carries.
        EXPECT_EQ (rec.count ("contents"), c.notified ? 1u : 0u);
        for (size_t i = 0; i < list->children.size(); ++i)
        {
            EXPECT_EQ (list->children[i]->parent, list);
            // Moving must neither lose nor leak a count: each entry ends with 1. Its parent is
            // still the list as well.
            EXPECT_EQ (list->children[i]->getRefCount(), 1);
            if (c.notified)
            {
                // After a move that went through, the order indexes are renumbered from 0 without
                // gaps, matching the places in the list.
                EXPECT_EQ (list->children[i]->orderIndex, static_cast<int32_t> (i));
            }
        }
        lib->removeListener (&rec);
    }

    Library lib ("libmovefolder");
    Recorder rec;
    lib->addListener (&rec);
    // A folder's ID and an unknown ID are both ignored without a call to listeners, since neither
    // names a library whose entries could be moved.
    lib->moveItems (juce::Uuid (M::myLibraryFolderId), juce::Uuid::null(), { idOf (1) });
    lib->moveItems (idOf (4242), juce::Uuid::null(), { idOf (1) });
    EXPECT_TRUE (rec.heard.empty());
    lib->removeListener (&rec);
}

TEST (CPKLibraryManagerTree, CanMoveIntoKeepsTheTreeATree)
{
    Library lib ("libcanmove");
    // The three folders are nested, Outer above Inner above Deep, so that the table can test a
    // target one and two levels below the moved node.
    auto* outer = lib->createFolder ("Outer", juce::Uuid::null());
    auto* inner = lib->createFolder ("Inner", outer->id);
    auto* deep = lib->createFolder ("Deep", inner->id);
    auto* user = lib.userLibrary ("User");
    struct Case
    {
        const char* what;
        CPKLibData* node;
        CPKLibData* target;
        bool expected;
    };
    const Case cases[] = {
        { "user folder into user folder", user, inner, true },
        { "folder into a sibling's folder", deep, outer, true },
        { "node with CantMove", lib.node (M::myRecordingsId), outer, false },
        { "a library as target", inner, user, false },
        { "a CantEdit folder as target", user, lib.node (M::localFolderId), false },
        { "a folder into itself", outer, outer, false },
        { "a folder into its own sub-folder", outer, inner, false },
        { "a folder into its sub-sub-folder", outer, deep, false },
    };
    // canMoveInto only answers and moves nothing, so the rows do not affect each other. It refuses
    // on the node's own flag, on a target that is no editable folder, and on a target that is the
    // node or lies below it.
    for (const auto& c : cases)
        EXPECT_EQ (lib->canMoveInto (c.node, c.target), c.expected) << c.what;

    // Carrying the move out is refused the same way, and the branch stays in the tree.
    EXPECT_FALSE (lib->moveNode (outer, deep));
    // Had the move been made, Outer would hang below Deep, which hangs below Inner, which hangs
    // below Outer: a loop cut off from the root.
    EXPECT_EQ (deep->parent, inner);
    EXPECT_EQ (outer->parent, lib.node (M::myLibraryFolderId));
    EXPECT_TRUE (lib->moveNode (user, inner));
    EXPECT_EQ (user->parent, inner);
    // The upper node's ID comes first, the lower one's second. User is two levels below Outer,
    // through Inner, so the check is not limited to direct children.
    EXPECT_TRUE (lib->isDescendantOf (outer->id, user->id));

    EXPECT_FALSE (lib->removeNodeById (idOf (31337), false));
    EXPECT_FALSE (lib->removeNodeById (juce::Uuid (M::allMusicId), false)); // CantDelete
    EXPECT_NE (lib.node (M::allMusicId), nullptr);
}

TEST (CPKLibraryManagerTree, ItemsAddRemoveAndReplace)
{
    Library lib ("libitems");
    Recorder rec;
    lib->addListener (&rec);
    auto* user = lib.userLibrary ("Mix");
    // The pointer is the item in the master library, so its parent is All Effect Programs;
    // user->children[0] is the reference to it.
    auto* program = lib.add ("Effect", 1, user);
    ASSERT_NE (program, nullptr);
    EXPECT_EQ (program->parent, lib.node (M::allEffectProgramsId));
    EXPECT_TRUE (program->getXml()->hasAttribute ("DateAdded"));
    EXPECT_EQ (user->getXml()->getStringAttribute ("Icon"), "Icon_EffectLibrary");

    // An item of a Type without a master library is refused; the caller's element is not touched.
    auto odd = libtest::xml ("<Item Type=\"Rhythm\"/>");
    EXPECT_EQ (lib->addItemFromXml (odd.get(), user, {}), nullptr);
    // The refusal comes before an ID is written, so the element is as the caller made it.
    EXPECT_FALSE (odd->hasAttribute ("ID"));

    // A second item with a taken ID gets a fresh one.
    auto* twin = lib.add ("Effect", 1);
    ASSERT_NE (twin, nullptr);
    EXPECT_NE (twin->id, program->id);

    // Replacing data keeps the item's ID; the element pointer stays valid.
    auto* element = program->getXml();
    auto data = libtest::xml ("<Item Type=\"Effect\" ID=\"" + libtest::hexOf (55) + "\" Name=\"New\"/>");
    rec.heard.clear();
    // The call names the reference entry, yet the data replaced is that of the item it refers to:
    // program's own element shows the new name. The ID 55 in the new data is dropped in favour of
    // the item's.
    EXPECT_TRUE (lib->replaceItemData (user->children[0]->id, *data));
    EXPECT_EQ (element->getStringAttribute ("Name"), "New");
    EXPECT_EQ (element->getStringAttribute ("ID"), program->id.toString());
    EXPECT_EQ (rec.count ("itemModified"), 1u);
    // An ID that finds no item returns false.
    EXPECT_FALSE (lib->replaceItemData (idOf (4711), *data));

    // Removing the master removes its references in user libraries.
    rec.heard.clear();
    lib->removeItem (program, true);
    EXPECT_TRUE (user->children.empty());
    // One call for the master item and one for the reference in Mix. The twin has its own ID and
    // is not affected.
    EXPECT_EQ (rec.count ("itemRemoved"), 2u);
    lib->removeListener (&rec);
}

TEST (CPKLibraryManagerTree, ImportedFilesBecomeItems)
{
    Library lib ("libimport");
    auto* user = lib.userLibrary ("Imported");
    const auto program = lib.folder.getChildFile ("lead.pkq");
    const auto sieve = lib.folder.getChildFile ("solo.sieve");
    const auto song = lib.folder.getChildFile ("take 1.wav");
    const auto other = lib.folder.getChildFile ("notes.txt");
    // This file carries an ID; the Sieve file on the next line has none and an old Type, so the
    // two cover both ways an imported program can arrive.
    ASSERT_TRUE (program.replaceWithText ("<Item Type=\"Effect\" ID=\"" + libtest::hexOf (70) + "\" Name=\"Lead\"/>"));
    ASSERT_TRUE (sieve.replaceWithText ("<Item Type=\"Chaff\" Name=\"Solo\"/>"));
    ASSERT_TRUE (song.replaceWithText ("RIFF"));
    ASSERT_TRUE (other.replaceWithText ("text"));

    // A program keeps its ID the first time; imported again it is a new item with a fresh one.
    auto* first = lib->importFile (program.getFullPathName(), user, false);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->id, idOf (70));
    // ID 70 is taken by the first import, so this one gets another. It also counts as its own
    // original, not as a reference to the first.
    auto* again = lib->importFile (program.getFullPathName(), user, false);
    ASSERT_NE (again, nullptr);
    EXPECT_NE (again->id, idOf (70));
    EXPECT_EQ (again->getEffectiveOriginalId(), again->id);

    // A legacy Sieve program gets an ID and the current Type.
    auto* s = lib->importFile (sieve.getFullPathName(), nullptr, false);
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->getXml()->getStringAttribute ("Type"), "Sieve");
    // With no user library given, the program goes only into the master for its Type.
    EXPECT_EQ (s->parent, lib.node (M::allSieveProgramsId));

    // A song is named after its file; anything else is not imported.
    auto* music = lib->importFile (song.getFullPathName(), user, false);
    ASSERT_NE (music, nullptr);
    // The name is the file's name without its extension, while Path keeps the full path.
    EXPECT_EQ (music->getXml()->getStringAttribute ("Name"), "take 1");
    EXPECT_EQ (music->getXml()->getStringAttribute ("Path"), song.getFullPathName());
    EXPECT_EQ (lib->importFile (other.getFullPathName(), user, false), nullptr);
    // The two program imports and the song. The Sieve program was imported without a list, and the
    // text file was refused.
    EXPECT_EQ (user->children.size(), 3u);
    EXPECT_EQ (user->getXml()->getStringAttribute ("Icon"), "Icon_MusicLibrary"); // mixed contents

    // Returns whether the song's file is there. Once the file is deleted the item stays in the
    // library, and its element is marked Invalid.
    EXPECT_TRUE (lib->updateItemAvailability (music));
    song.deleteFile();
    EXPECT_FALSE (lib->updateItemAvailability (music));
    EXPECT_EQ (music->getXml()->getStringAttribute ("Invalid"), "1");
}
