/*
 * Answers the look-ups in the library tree, holds the selected, displayed and focused nodes, and
 * hands entries to the player and views. The look-ups build on findNode, findMasterLibrary and
 * findItem, which walk down from a start node or the root and return pointers without a count. The
 * three remembered nodes each hold a count of their own, as does an entry from acquireItem or
 * stepInDisplayed, which goes back through releaseItem. Edits reported here raise the change
 * counter that saving relies on, and may refresh the search index, before listeners hear of them.
 * The destructor undoes this in a fixed order: threads first, then remembered nodes, then the
 * tree.
 */
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKLibrarySaveQueue.h"

#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManagerDetail.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKXml.h"

#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

#include <algorithm>
#include <atomic>

using namespace plektra::librarydetail;

namespace
{
juce::File defaultFolder()
{
    return juce::File (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra"));
}
} // namespace

// The program's own manager keeps a copy in the user's own folders when the settings folder takes
// none.
CPKLibraryManager::CPKLibraryManager() : CPKLibraryManager (defaultFolder()) { fallbackFolders = userFallbackFolders(); }

// Keeps the folder and reads nothing from it: root stays null until a tree is loaded, so look-ups
// that fall back on the root check for null and answer null.
CPKLibraryManager::CPKLibraryManager (const juce::File& f) : folder (f) {}

CPKLibraryManager::~CPKLibraryManager()
{
    // What waits for the library file is written before anything of the manager goes.
    saveQueue.reset();
    // A std::thread destroyed while still joinable ends the program, so the warmer is joined here,
    // and before any lock is taken, so that the wait holds up no one.
    if (spareWarmer.joinable())
        spareWarmer.join();
    CMBXScopedLock classGuard (getClassLock());
    // The online library's entries are this run's search results: the views hear them go.
    if (auto* online = findNode (juce::Uuid (topHitId), nullptr, true); online != nullptr && tagOf (online) == "Library")
    {
        // The loop ends because removeItem takes the entry out of this child list; working from
        // the back leaves the places of the remaining entries alone.
        CMBXScopedLock guard (treeLock);
        while (! online->children.empty())
            removeItem (online->children.back(), true);
    }
    // The tree lock of the block above is already given back here, so the two can be taken in the
    // class's order, item lock before tree lock.
    CMBXScopedLock itemGuard (itemLock);
    CMBXScopedLock guard (treeLock);
    // Each member becomes null before its count is released, so none of them points at a node that
    // may just have been deleted. This comes before releaseTree, while the root still holds the
    // tree together.
    for (auto** member : { &selectedNode, &displayedLibrary, &focusedItem })
        if (auto* node = std::exchange (*member, nullptr))
            node->release();
    releaseTree();
}

// Takes no lock itself: the destructor calls it with the item and tree locks held. The index is
// emptied first, so that it lists no items of a tree that has gone.
void CPKLibraryManager::releaseTree()
{
    searchIndex.clear();
    if (auto* old = std::exchange (root, nullptr))
        old->release();
}

void CPKLibraryManager::rebuildSearchIndex()
{
    CMBXScopedLock guard (treeLock);
    searchIndex.clear();
    if (root == nullptr)
        return;
    // The tree is walked with a stack of its own instead of recursion, so the depth of nested
    // folders costs no call stack. The masters are gathered first and handed over in one go.
    std::vector<CPKLibData*> masters;
    std::vector<CPKLibData*> stack { root };
    while (! stack.empty())
    {
        auto* node = stack.back();
        stack.pop_back();
        for (auto* child : node->children)
        {
            // A reference (an entry with an owner) is an item and never indexed: told apart
            // without the type check, which most of a large library's entries would cost.
            if (child->owner != nullptr)
                continue;
            // Whatever is not an item is a list and is walked later, whether folder or library.
            // Items without an element have no texts to fold and are left out.
            if (dynamic_cast<CPKItemData*> (child) == nullptr)
                stack.push_back (child);
            else if (child->xml != nullptr)
                masters.push_back (child);
        }
    }
    searchIndex.rebuild (masters);
}

size_t CPKLibraryManager::getSearchIndexBytes()
{
    CMBXScopedLock guard (treeLock);
    return searchIndex.bytesUsed();
}

bool CPKLibraryManager::isInSearchIndex (CPKLibData* item)
{
    CMBXScopedLock guard (treeLock);
    return item != nullptr && searchIndex.holds (*item);
}

//==================================================================================================
// Look-ups

CPKLibData* CPKLibraryManager::findNode (const juce::Uuid& id, CPKLibData* start, bool recursive)
{
    // A null ID stands for "no node" throughout this class, so it finds nothing, even if some node
    // carries a null ID.
    if (id.isNull())
        return nullptr;
    CMBXScopedLock guard (treeLock);
    CPKLibData* from = start != nullptr ? start : root;
    if (from == nullptr)
        return nullptr;

    // Depth first in child-list order, into folders only: items are never returned.
    std::vector<CPKLibData*> stack { from };
    while (! stack.empty())
    {
        CPKLibData* list = stack.back();
        stack.pop_back();
        // All direct children are compared before any sub-folder is entered, and the start node
        // itself is not compared. A match close to the start therefore wins over a deeper one.
        for (auto* child : list->children)
            if (dynamic_cast<CPKListData*> (child) != nullptr && nodeKey (child) == id)
                return child;
        if (! recursive)
            break;
        // Pushed in reverse because the stack hands out the last one first: with folders A and B,
        // B is pushed, then A, so A and all its sub-folders are searched before B.
        for (auto it = list->children.rbegin(); it != list->children.rend(); ++it)
            if (tagOf (*it) == "Folder")
                stack.push_back (*it);
    }
    return nullptr;
}

// A given library decides where the search starts and the type is then ignored. Without one, the
// type picks its master library; a type with no master type searches from the root, while a master
// library absent from the tree gives null, with no wider search.
CPKLibData* CPKLibraryManager::findItem (const juce::Uuid& id, const juce::String& type, CPKLibData* library, bool recursive)
{
    CMBXScopedLock guard (treeLock);
    CPKLibData* from = library;
    if (from == nullptr)
    {
        const auto master = masterTypeOf (type);
        from = master.isNotEmpty() ? findMasterLibrary (master) : root;
    }
    return from != nullptr ? searchEntries (from, id, recursive) : nullptr;
}

CPKLibData* CPKLibraryManager::findMasterLibrary (const juce::String& type, CPKLibData* start)
{
    // findItem passes in a type it has already mapped, so masterTypeOf must map a master type to
    // itself, or that search would look for the wrong library.
    const auto wanted = masterTypeOf (type);
    if (wanted.isEmpty())
        return nullptr;
    CMBXScopedLock guard (treeLock);
    CPKLibData* from = start != nullptr ? start : root;
    if (from == nullptr)
        return nullptr;
    std::vector<CPKLibData*> stack { from };
    while (! stack.empty())
    {
        CPKLibData* list = stack.back();
        stack.pop_back();
        for (auto* child : list->children)
            if (tagOf (child) == "Library" && attributeOf (child, "MasterLibrary") == wanted)
                return child;
        for (auto it = list->children.rbegin(); it != list->children.rend(); ++it)
            if (tagOf (*it) == "Folder")
                stack.push_back (*it);
    }
    return nullptr;
}

CPKLibData* CPKLibraryManager::findLibrary (const juce::Uuid& id, CPKLibData* start, bool recursive)
{
    // Held across both the search and the tag test, so the node cannot be removed by another
    // thread in between. findNode takes the same lock again, which works because it is re-entrant.
    CMBXScopedLock guard (treeLock);
    auto* node = findNode (id, start, recursive);
    return node != nullptr && tagOf (node) == "Library" ? node : nullptr;
}

CPKLibData* CPKLibraryManager::findFolder (const juce::Uuid& id, CPKLibData* start, bool recursive)
{
    CMBXScopedLock guard (treeLock);
    auto* node = findNode (id, start, recursive);
    return node != nullptr && tagOf (node) == "Folder" ? node : nullptr;
}

// With restoreBuiltIn, a missing library is made anew through createBuiltInLibrary, so this
// look-up can change the tree. Pass false where only an answer is wanted.
CPKLibData* CPKLibraryManager::getLibrary (const juce::Uuid& id, bool restoreBuiltIn)
{
    CMBXScopedLock guard (treeLock);
    if (auto* library = findLibrary (id, nullptr, true))
        return library;
    return restoreBuiltIn ? createBuiltInLibrary (id) : nullptr;
}

CPKLibData* CPKLibraryManager::getFolder (const juce::Uuid& id, bool restoreBuiltIn)
{
    CMBXScopedLock guard (treeLock);
    if (auto* f = findFolder (id, nullptr, true))
        return f;
    return restoreBuiltIn ? createBuiltInFolder (id) : nullptr;
}

// False when folderId names a library or nothing at all, when nodeId is an item, and when both IDs
// are the same, since findNode does not compare its start node.
bool CPKLibraryManager::isDescendantOf (const juce::Uuid& folderId, const juce::Uuid& nodeId)
{
    CMBXScopedLock guard (treeLock);
    auto* f = findFolder (folderId, nullptr, true);
    auto* node = f != nullptr ? findNode (nodeId, f, true) : nullptr;
    return node != nullptr;
}

bool CPKLibraryManager::libraryContainsType (const juce::String& type, CPKLibData* library)
{
    return getFirstItemOfType (type, library) != nullptr;
}

CPKLibData* CPKLibraryManager::getFirstItemOfType (const juce::String& type, CPKLibData* library)
{
    if (library == nullptr)
        return nullptr;
    CMBXScopedLock guard (treeLock);
    // Looks at the library's direct entries only, in list order; items inside nested lists are not
    // seen.
    for (auto* entry : library->children)
        if (dynamic_cast<CPKItemData*> (entry) != nullptr && attributeOf (entry, "Type") == type)
            return entry;
    return nullptr;
}

CPKLibData* CPKLibraryManager::findSongByPath (const juce::File& file, CPKLibData* library)
{
    if (library == nullptr)
        return nullptr;
    const auto path = file.getFullPathName();
    CMBXScopedLock guard (treeLock);
    // The paths are compared as exact, case-sensitive text, so an entry is found only if its
    // "Path" was stored in the same full form that getFullPathName gives.
    for (auto* entry : library->children)
        if (dynamic_cast<CPKItemData*> (entry) != nullptr && attributeOf (entry, "Type") == "Music" && attributeOf (entry, "Path") == path)
            return entry;
    return nullptr;
}

// Accepts folders as well as libraries. An ID that is not in the tree counts as not editable.
bool CPKLibraryManager::isLibraryEditable (const juce::Uuid& id)
{
    CMBXScopedLock guard (treeLock);
    auto* node = findNode (id, nullptr, true);
    return node != nullptr && ! flagOf (node, "CantEdit");
}

juce::String CPKLibraryManager::getLibraryItemType (const juce::Uuid& libraryId)
{
    CMBXScopedLock guard (treeLock);
    auto* library = findLibrary (libraryId, nullptr, true);
    if (library == nullptr || library->children.empty())
        return {};
    // The first entry sets the type and one different entry makes the answer empty: three "Music"
    // entries give "Music", two "Music" and one of another type give an empty string, the same as
    // an empty or unknown library.
    const auto first = attributeOf (library->children.front(), "Type");
    for (auto* entry : library->children)
        if (attributeOf (entry, "Type") != first)
            return {};
    return first;
}

CPKItemData* CPKLibraryManager::getPreviousItemOfType (CPKLibData* item, const juce::String& type, bool wrap)
{
    CMBXScopedLock guard (treeLock);
    // The neighbours are those of the list the item sits in, so pass the entry of the wanted
    // library. An item without a parent list has none and gives null.
    auto* list = item != nullptr ? dynamic_cast<CPKListData*> (item->parent) : nullptr;
    return list != nullptr ? list->findPreviousItemOfType (item->id, type, wrap) : nullptr;
}

CPKItemData* CPKLibraryManager::getNextItemOfType (CPKLibData* item, const juce::String& type, bool wrap)
{
    CMBXScopedLock guard (treeLock);
    auto* list = item != nullptr ? dynamic_cast<CPKListData*> (item->parent) : nullptr;
    return list != nullptr ? list->findNextItemOfType (item->id, type, wrap) : nullptr;
}

//==================================================================================================
// Selection

void CPKLibraryManager::setSelectedLibrary (CPKLibData* node, bool force)
{
    CMBXScopedLock guard (treeLock);
    CPKLibData* old = selectedNode;
    // Set before the comparison, which is harmless: on the early return the node is the same one
    // and its count is untouched.
    selectedNode = node;
    if (! force && node == old)
        return;
    // Counts change before the listeners run, so a listener that selects again sees a consistent tree.
    if (node != nullptr)
        node->retain();
    // The old node keeps its count until the listeners have run, so it stays valid while they drop
    // what they hold of it. When the same node is forced, the retain above and the release below
    // cancel out: a count of 2 goes to 3 and back to 2.
    callListeners ([this] (CPKLibraryListener& l) { l.selectedLibraryChanged (this); });
    if (old != nullptr)
        old->release();
}

// Folders can be selected as well as libraries. An unknown ID leaves the selection as it was and
// returns false.
bool CPKLibraryManager::selectLibraryById (const juce::Uuid& id, bool force)
{
    CMBXScopedLock guard (treeLock);
    auto* node = findNode (id, nullptr, true);
    if (node == nullptr)
        return false;
    setSelectedLibrary (node, force);
    return true;
}

// Null while a folder is selected; getSelectedLibraryId, in contrast, gives the ID of whichever
// node is selected.
CPKLibData* CPKLibraryManager::getSelectedLibrary (bool editableOnly)
{
    CMBXScopedLock guard (treeLock);
    if (selectedNode == nullptr || tagOf (selectedNode) != "Library")
        return nullptr;
    if (editableOnly && flagOf (selectedNode, "CantEdit"))
        return nullptr;
    return selectedNode;
}

juce::Uuid CPKLibraryManager::getSelectedLibraryId()
{
    CMBXScopedLock guard (treeLock);
    return selectedNode != nullptr ? selectedNode->id : juce::Uuid::null();
}

void CPKLibraryManager::setDisplayedLibrary (CPKLibData* library)
{
    CMBXScopedLock guard (treeLock);
    if (library == displayedLibrary)
        return;
    // The new node is retained before the old one is released, so giving up the old one cannot
    // take the new one with it. Unlike in setSelectedLibrary, the old count is gone by the time
    // the listeners are called.
    if (library != nullptr)
        library->retain();
    if (auto* old = std::exchange (displayedLibrary, library))
        old->release();
    callListeners ([this, library] (CPKLibraryListener& l) { l.displayedLibraryChanged (this, library); });
}

CPKLibData* CPKLibraryManager::getDisplayedLibrary()
{
    CMBXScopedLock guard (treeLock);
    return displayedLibrary;
}

juce::Uuid CPKLibraryManager::getDisplayedLibraryId()
{
    CMBXScopedLock guard (treeLock);
    return displayedLibrary != nullptr ? displayedLibrary->id : juce::Uuid::null();
}

// Where new nodes should go: the selected folder itself, else the folder that holds the selected
// library, else the built-in one. The last may be absent from the tree, which gives null.
CPKLibData* CPKLibraryManager::getMyLibraryFolder()
{
    CMBXScopedLock guard (treeLock);
    if (selectedNode != nullptr)
    {
        if (tagOf (selectedNode) == "Folder")
            return selectedNode;
        if (selectedNode->parent != nullptr)
            return selectedNode->parent;
    }
    return findFolder (juce::Uuid (myLibraryFolderId), nullptr, true);
}

juce::Uuid CPKLibraryManager::getTargetFolderId()
{
    CMBXScopedLock guard (treeLock);
    auto* f = getMyLibraryFolder();
    return f != nullptr ? f->id : juce::Uuid::null();
}

void CPKLibraryManager::setFocusedItem (const juce::Uuid& id)
{
    CMBXScopedLock itemGuard (itemLock);
    CMBXScopedLock guard (treeLock);
    // An ID that is not found clears the focus, just as a null ID does; the previous item is not
    // kept.
    CPKLibData* item = id.isNull() ? nullptr : findItem (id, {}, nullptr, true);
    if (item != nullptr)
        item->retain();
    if (auto* old = std::exchange (focusedItem, item))
        old->release();
}

juce::Uuid CPKLibraryManager::getFocusedItemId()
{
    CMBXScopedLock itemGuard (itemLock);
    return focusedItem != nullptr ? focusedItem->id : juce::Uuid::null();
}

//==================================================================================================
// CPKDataProvider

CPKLibData* CPKLibraryManager::acquireItem (const juce::Uuid& itemId, const juce::Uuid& libraryId)
{
    // The tree lock as well as the caller's item lock: an import thread may be adding entries.
    CMBXScopedLock guard (treeLock);
    // A null library ID searches the whole tree. With a library ID, its own entries alone count,
    // and an unknown library gives null rather than a wider search.
    CPKLibData* entry = nullptr;
    if (libraryId.isNull())
        entry = findItem (itemId, {}, nullptr, true);
    else if (auto* library = findLibrary (libraryId, nullptr, true))
        entry = findItem (itemId, {}, library, false);
    if (entry != nullptr)
        entry->retain();
    return entry;
}

void CPKLibraryManager::releaseItem (CPKLibData* node)
{
    if (node == nullptr)
        return;
    // Counts are changed under the tree lock, because the last release may delete a node that
    // another thread's walk could be standing on.
    CMBXScopedLock guard (treeLock);
    node->release();
}

CPKItemData* CPKLibraryManager::copyItem (const juce::Uuid& itemId, const juce::Uuid& libraryId)
{
    CMBXScopedLock guard (treeLock);
    CPKLibData* library = findLibrary (libraryId, nullptr, true);
    // Unlike in acquireItem, an unknown or null library ID leaves the library null here, and
    // findItem then searches from the root.
    CPKLibData* entry = findItem (itemId, {}, library, true);
    if (entry == nullptr)
        return nullptr;
    // The copy stands outside the tree and belongs to the caller. A copy that turns out not to be
    // an item is released below, so that it does not leak.
    CPKLibData* copy = CPKLibData::duplicateItem (entry, juce::Uuid::null());
    if (auto* item = dynamic_cast<CPKItemData*> (copy))
        return item;
    if (copy != nullptr)
        copy->release();
    return nullptr;
}

CPKItemData* CPKLibraryManager::stepInDisplayed (const juce::Uuid& itemId, bool forwards, bool wrap)
{
    CMBXScopedLock guard (treeLock);
    if (displayedLibrary == nullptr)
        return nullptr;
    CPKLibData* entry = findItem (itemId, {}, displayedLibrary, false);
    if (entry == nullptr || entry->parent == nullptr || entry->parent->children.empty())
        return nullptr;
    const auto& list = entry->parent->children;
    // Signed, because a step back from the first entry gives -1, which an unsigned size would turn
    // into a huge number. In a list of three, forwards from 2 gives 3, which wraps to 0, and
    // backwards from 0 gives -1, which wraps to 2. A list of one wraps to the same entry.
    const auto pos = static_cast<long> (std::find (list.begin(), list.end(), entry) - list.begin());
    const auto size = static_cast<long> (list.size());
    long next = forwards ? pos + 1 : pos - 1;
    if (next < 0 || next >= size)
    {
        if (! wrap)
            return nullptr;
        next = forwards ? 0 : size - 1;
    }
    auto* result = dynamic_cast<CPKItemData*> (list[static_cast<size_t> (next)]);
    // Retained while the lock is still held, so the entry outlives a removal by another thread;
    // the caller gives it back with releaseItem.
    if (result != nullptr)
        result->retain();
    return result;
}

// The type is not looked at: the step goes to the direct neighbour in the displayed library,
// whatever its type. getPreviousItemOfType is the one that filters.
CPKItemData* CPKLibraryManager::getPreviousItem (const juce::Uuid& itemId, const juce::String&, bool wrap)
{
    return stepInDisplayed (itemId, false, wrap);
}

CPKItemData* CPKLibraryManager::getNextItem (const juce::Uuid& itemId, const juce::String&, bool wrap)
{
    return stepInDisplayed (itemId, true, wrap);
}

void CPKLibraryManager::notifyItemModified (CPKLibData* item)
{
    markItemModified (item, true);
}

void CPKLibraryManager::markItemModified (CPKLibData* item, bool notify)
{
    if (item == nullptr)
        return;
    if (auto* e = item->getXml())
        CPKXml::setString (*e, "DateModified", formatDateTimeText (juce::Time::getCurrentTime()));
    // Counted even when notify is false, so that a silent edit is still saved at quitting. The
    // listeners are therefore called directly below, as tellOfChange would count the edit twice.
    noteChange();
    {
        // Only an item the index already holds: one outside the tree would never give its place back.
        CMBXScopedLock guard (treeLock);
        if (searchIndex.holds (*item))
            searchIndex.update (*item);
    }
    if (notify)
        callListeners ([this, item] (CPKLibraryListener& l) { l.itemModified (this, item); });
}

void CPKLibraryManager::notifyLibraryContentsChanged (CPKLibData* library)
{
    // Goes through tellOfChange, so the change is counted before the listeners run, and one that
    // saves at once already sees the tree as changed.
    tellOfChange ([&] (CPKLibraryListener& l) { l.libraryContentsChanged (this, library); });
}

void CPKLibraryManager::requestItemSelection (const juce::Uuid& itemId)
{
    // A request to the views and no change of the tree, so nothing is counted and no write of the
    // library follows from it.
    callListeners ([&] (CPKLibraryListener& l) { l.itemSelectionRequested (this, itemId); });
}

namespace
{
// Shared by all managers and not owned: whoever installs a store must keep it alive until it has
// been taken out again with null.
std::atomic<CPKLibraryManager::SettingsStore*> settingsStore { nullptr };
}

void CPKLibraryManager::setSettingsStore (SettingsStore* store) noexcept { settingsStore.store (store); }

CPKLibraryManager::SettingsStore* CPKLibraryManager::getSettingsStore() noexcept { return settingsStore.load(); }

void CPKLibraryManager::saveSelectedLibrarySetting()
{
    const auto id = getSelectedLibraryId();
    // The pointer is read once into a local, so a store taken out between the test and the call
    // cannot turn it into null. A null ID is stored as empty text, since its toString would give
    // 32 zeros, which is not the empty text that stands for no selection.
    if (auto* store = getSettingsStore())
        store->setSelectedLibrary (id.isNull() ? juce::String() : id.toString());
}
