/*
 * Builds and changes the library tree: songs and programs are added to master libraries, listed
 * elsewhere through references, removed, moved, and copied out as lists or XML. A node's place is
 * held twice, in its parent's children list and in its own parent pointer, and both must change
 * together. A list owns one count on each child, so adding hands a count over and removing ends
 * with a release. The tree is changed under treeLock, which methods take again when they call each
 * other; where itemLock is needed too, it comes first. Listeners are told after the change but
 * before the release, so the node they receive is still alive.
 */
#include "common/library/CPKLibraryManager.h"


#include "common/library/CPKLibraryManagerDetail.h"
#include "common/library/CPKSearchWords.h"
#include "common/library/CPKSieveData.h"

#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>
#include <cstdio>

using namespace plektra::librarydetail;

namespace
{
// Without a resource instance the text is empty, so a new folder or library made without a name
// then gets an empty one.
juce::String localised (const char* key)
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String();
}

// Takes over the caller's count: nothing is retained here. The order index is the old list length,
// so a node added to three children gets 3. The node must already be out of any other list,
// because its parent pointer is simply overwritten.
void appendChild (CPKLibData* list, CPKLibData* node)
{
    node->orderIndex = static_cast<int32_t> (list->children.size());
    node->parent = list;
    list->children.push_back (node);
}

// Takes the node out of its parent's list; the list's count now belongs to the caller.
void detach (CPKLibData* node)
{
    if (node->parent == nullptr)
        return;
    auto& siblings = node->parent->children;
    // The remaining siblings keep their order indexes; nothing is renumbered here.
    siblings.erase (std::remove (siblings.begin(), siblings.end(), node), siblings.end());
    node->parent = nullptr;
}

// A folder fails on its tag, a master library on its MasterLibrary attribute. Place is not looked
// at, so an online library counts as a user library too.
bool isUserLibrary (const CPKLibData* library)
{
    return tagOf (library) == "Library" && attributeOf (library, "MasterLibrary").isEmpty();
}
} // namespace

//==================================================================================================
// Items

CPKLibData* CPKLibraryManager::addItem (CPKLibData* item, CPKLibData* library, CPKAddItemOptions options)
{
    // When null is returned, the caller still holds its count and has to release the item, as the
    // callers in this class do.
    if (item == nullptr || ! isItem (item))
        return nullptr;
    CMBXScopedLock guard (treeLock);
    if (options.checkSupported && ! CPKLibData::isItemSupported (item))
        return nullptr;

    // An item whose master already sits in a list skips the master library step and at most gains
    // a reference in the given library.
    CPKLibData* master = item->getMaster();
    if (master->parent == nullptr)
    {
        // The master's Type picks the master library. A reference to a master that is in no list
        // is refused, since adding it would leave the master itself unlisted.
        auto* masterLibrary = findMasterLibrary (attributeOf (master, "Type"));
        if (masterLibrary == nullptr || master != item)
            return nullptr;
        // IDs are unique within a library: a newcomer with a taken ID gets a fresh one.
        if (searchEntries (masterLibrary, item->id, false) != nullptr || item->id.isNull())
        {
            const auto oldId = item->id;
            item->id = CPKLibData::newId();
            // The original ID follows only if it was the old ID or null. With ID A taken, an item
            // with original ID A gets B for both, while one with original ID C becomes B and keeps
            // C.
            if (item->originalId == oldId || item->originalId.isNull())
                item->originalId = item->id;
            // The element carries both IDs as text, so it is rewritten along with the fields;
            // otherwise the two would disagree.
            if (auto* e = item->getXml())
            {
                CPKXml::setString (*e, "ID", item->id.toString());
                CPKXml::setString (*e, "OriginalID", item->originalId.toString());
            }
        }
        if (auto* e = item->getXml())
            CPKXml::setString (*e, "DateAdded", formatDateTimeText (juce::Time::getCurrentTime()));
        appendChild (masterLibrary, item); // the caller's count passes to the list
        noteChange();
        // Comes after the ID and date are written, so the index sees the element in its final
        // form.
        searchIndex.update (*item);
        if (options.notify)
            callListeners ([&] (CPKLibraryListener& l) { l.itemAdded (this, masterLibrary, item); });
    }

    // User libraries hold references, not the items themselves. Passing a master library here adds
    // no second entry.
    if (library != nullptr && isUserLibrary (library))
    {
        if (auto* ref = CPKLibData::createReference (master, juce::Uuid::null()))
        {
            appendChild (library, ref);
            noteChange();
            if (options.notify)
                callListeners ([&] (CPKLibraryListener& l) { l.itemAdded (this, library, ref); });
            // The icon is worked out from the children, so the new reference must be in the list
            // by now.
            recomputeLibraryIcon (library);
        }
    }
    return item;
}

CPKLibData* CPKLibraryManager::addItemFromXml (const juce::XmlElement* item, CPKLibData* library, CPKAddItemOptions options)
{
    if (item == nullptr)
        return nullptr;
    CMBXScopedLock guard (treeLock);
    if (findMasterLibrary (CPKXml::getString (*item, "Type")) == nullptr)
        return nullptr;
    // The caller's element is const and stays as it was; missing IDs and the type upgrade go into
    // a copy.
    juce::XmlElement copy (*item);
    if (! isIdText (CPKXml::getString (copy, "ID")))
        CPKXml::setString (copy, "ID", CPKLibData::newId().toString());
    // Runs after the ID is settled, so an item without a usable original ID starts with the two
    // equal.
    if (! isIdText (CPKXml::getString (copy, "OriginalID")))
        CPKXml::setString (copy, "OriginalID", CPKXml::getString (copy, "ID"));
    CPKLibData::upgradeItemType (&copy);
    CPKLibData* node = CPKLibData::createFromXml (&copy);
    if (node == nullptr)
        return nullptr;
    // On success the count has passed to the master library's list. On refusal it is still held
    // here, and the release below drops the node.
    if (auto* added = addItem (node, library, options))
        return added;
    node->release();
    return nullptr;
}

CPKLibData* CPKLibraryManager::addAudioFile (const juce::File& file, CPKLibData* library, bool checkSupported)
{
    juce::XmlElement element ("Item");
    const auto id = CPKLibData::newId().toString();
    CPKXml::setString (element, "ID", id);
    CPKXml::setString (element, "OriginalID", id);
    CPKXml::setString (element, "Type", "Music");
    CPKXml::setString (element, "Path", file.getFullPathName());
    // A tag reader decides by itself whether the file is acceptable and may fill in the element,
    // which already holds the path. Without one, the file must exist and be importable as Music,
    // and its name stands in for the title.
    const bool read = tagReader ? tagReader (file, element)
                                : file.existsAsFile() && isImportableFile (file, "Music");
    if (! read)
        return nullptr;
    // Fills in only what the reader left empty: "song.mp3" becomes "song".
    if (CPKXml::getString (element, "Name").isEmpty())
        CPKXml::setString (element, "Name", file.getFileNameWithoutExtension());
    CPKLibData* node = CPKLibData::createFromXml (&element);
    if (node == nullptr)
        return nullptr;
    // The options are notify, then checkSupported: listeners are told about a file added this way
    // whatever the caller chose for the check.
    if (auto* added = addItem (node, library, { true, checkSupported }))
        return added;
    node->release();
    return nullptr;
}

CPKLibData* CPKLibraryManager::importFile (const juce::String& path, CPKLibData* library, bool notify)
{
    const juce::File file (path);
    // Music is described by a new element built around the path, while Effect and Sieve files are
    // themselves the XML of the item. Other kinds are refused.
    const auto kind = detectFileKind (file);
    if (kind == "Music")
    {
        juce::XmlElement element ("Item");
        const auto id = CPKLibData::newId().toString();
        CPKXml::setString (element, "ID", id);
        CPKXml::setString (element, "OriginalID", id);
        CPKXml::setString (element, "Type", "Music");
        CPKXml::setString (element, "Path", file.getFullPathName());
        // The kind is already known to be Music, so without a tag reader it is enough that the
        // file exists.
        if (tagReader ? ! tagReader (file, element) : ! file.existsAsFile())
            return nullptr;
        if (CPKXml::getString (element, "Name").isEmpty())
            CPKXml::setString (element, "Name", file.getFileNameWithoutExtension());
        CPKLibData* node = CPKLibData::createFromXml (&element);
        if (node == nullptr)
            return nullptr;
        if (auto* added = addItem (node, library, { notify, true }))
            return added;
        node->release();
        return nullptr;
    }
    if (kind != "Effect" && kind != "Sieve")
        return nullptr;

    juce::String why;
    auto element = CPKXml::parseFile (file, &why);
    if (element == nullptr)
    {
        // The caller sees only null, so the reason for a parse failure goes to the error stream.
        std::fprintf (stderr, "Plektra: cannot import %s: %s\n", path.toRawUTF8(), why.toRawUTF8());
        return nullptr;
    }
    // Must come before the master library look-up, which goes by Type.
    CPKLibData::upgradeItemType (element.get());
    // Held from the ID look-up until the item is added, so no other thread can take the ID in
    // between.
    CMBXScopedLock guard (treeLock);
    if (findMasterLibrary (CPKXml::getString (*element, "Type")) == nullptr)
        return nullptr;
    const auto idText = CPKXml::getString (*element, "ID");
    // Importing the same file twice gives two independent items: the second finds its ID in the
    // tree and gets a fresh one, used as original ID too, even if the file names a different
    // original. addItem alone would have kept that one.
    if (isIdText (idText) && findItem (juce::Uuid (idText), {}, nullptr, true) != nullptr)
    {
        const auto fresh = CPKLibData::newId().toString();
        CPKXml::setString (*element, "ID", fresh);
        CPKXml::setString (*element, "OriginalID", fresh);
    }
    else
    {
        if (! isIdText (idText))
            CPKXml::setString (*element, "ID", CPKLibData::newId().toString());
        if (! isIdText (CPKXml::getString (*element, "OriginalID")))
            CPKXml::setString (*element, "OriginalID", CPKXml::getString (*element, "ID"));
    }
    CPKLibData* node = CPKLibData::createFromXml (element.get());
    if (node == nullptr)
        return nullptr;
    if (auto* added = addItem (node, library, { notify, true }))
        return added;
    node->release();
    return nullptr;
}

void CPKLibraryManager::removeItem (CPKLibData* entry, bool notify)
{
    if (entry == nullptr)
        return;
    CMBXScopedLock guard (treeLock);
    // Remembered now because detach clears the parent, and both the listeners and the icon need it
    // afterwards. An entry in no list is left alone, with its count untouched.
    CPKLibData* library = entry->parent;
    if (library == nullptr)
        return;
    // An online library's entries are this run's search results, which the file never holds.
    if (attributeOf (library, "Place") != "Online")
        noteChange();

    // A master item takes its references in the tree with it.
    if (entry->owner == nullptr && ! entry->references.empty())
    {
        // Collected first, because releasing a reference may change the very list being walked.
        // References without a parent are in no list and stay with whoever holds them.
        std::vector<CPKLibData*> refs;
        for (auto* ref : entry->references)
            if (ref->parent != nullptr)
                refs.push_back (ref);
        for (auto* ref : refs)
        {
            CPKLibData* refLibrary = ref->parent;
            // Each reference goes through the same order: out of its list, listeners told, count
            // released, icon worked out again from what is left. Releasing earlier could hand
            // listeners a dead node.
            detach (ref);
            if (notify)
                callListeners ([&] (CPKLibraryListener& l) { l.itemRemoved (this, refLibrary, ref); });
            ref->release();
            recomputeLibraryIcon (refLibrary);
        }
    }

    detach (entry);
    // A list elsewhere that still holds the item has its element folded when searched.
    searchIndex.remove (*entry);
    if (notify)
        callListeners ([&] (CPKLibraryListener& l) { l.itemRemoved (this, library, entry); });
    // May end the entry's life; only the library pointer saved above is used after this.
    entry->release();
    recomputeLibraryIcon (library);
}

bool CPKLibraryManager::removeItemById (const juce::Uuid& id, CPKLibData* library, bool notify)
{
    if (library == nullptr)
        return false;
    CMBXScopedLock guard (treeLock);
    // The look-up is limited to the given library. Named on a master library, the ID removes the
    // item everywhere it is listed; on a user library, just that one reference.
    auto* entry = searchEntries (library, id, false);
    if (entry == nullptr)
        return false;
    removeItem (entry, notify);
    return true;
}

void CPKLibraryManager::clearLibrary (CPKLibData* library)
{
    if (library == nullptr)
        return;
    CMBXScopedLock guard (treeLock);
    if (library->children.empty())
        return;
    // Ends because every listed child has its parent set, so each call shortens the list. Going
    // from the back avoids shifting the remaining entries at each erase. An empty library returned
    // above without telling anyone.
    while (! library->children.empty())
        removeItem (library->children.back(), false);
    notifyLibraryContentsChanged (library);
}

void CPKLibraryManager::setOnlineResults (CPKLibData* library, const std::vector<CPKLibData*>& entries)
{
    // Takes over one count for each entry passed in, whatever happens: on success the list holds
    // them, and on refusal they are released here. The caller must not release them again.
    CMBXScopedLock guard (treeLock);
    if (library == nullptr || attributeOf (library, "Place") != "Online")
    {
        for (auto* entry : entries)
            entry->release();
        return;
    }
    // The old results go one by one without notice, and nothing here tells listeners about the new
    // ones either.
    while (! library->children.empty())
        removeItem (library->children.back(), false);
    for (auto* entry : entries)
        appendChild (library, entry);
}

bool CPKLibraryManager::replaceItemData (const juce::Uuid& id, const juce::XmlElement& data)
{
    // itemLock before treeLock, the same order as in updateItemAvailability and addLibrary. Taking
    // them the other way round in one place could deadlock two threads.
    CMBXScopedLock itemGuard (itemLock);
    CMBXScopedLock guard (treeLock);
    CPKLibData* entry = findItem (id, {}, nullptr, true);
    if (entry == nullptr)
        return false;
    // The ID may lead to a reference, but the data belongs to the master, so a change shows
    // through every reference to it.
    CPKLibData* master = entry->getMaster();
    auto* element = master->getXml();
    juce::XmlElement copy (data);
    // The item keeps who it is, whatever the data says.
    CPKXml::setString (copy, "ID", master->id.toString());
    // The original ID comes from the old element, or is dropped if that had none, so one carried
    // in the new data does not get through.
    if (element != nullptr && CPKXml::hasAttribute (*element, "OriginalID"))
        CPKXml::setString (copy, "OriginalID", CPKXml::getString (*element, "OriginalID"));
    else
        CPKXml::removeAttribute (copy, "OriginalID");
    master->replaceElementContents (copy);
    // The parsed parameters were made from the old contents and would otherwise be served for the
    // new ones.
    if (auto* sieve = dynamic_cast<CPKSieveData*> (master))
        sieve->discardParsedParams();
    markItemModified (entry, true);
    return true;
}

bool CPKLibraryManager::updateItemAvailability (CPKLibData* node)
{
    if (node == nullptr)
        return false;
    auto* item = dynamic_cast<CPKItemData*> (node->getMaster());
    if (item == nullptr)
        return false;
    // Tested before the locks are taken, so other threads do not wait while availability is worked
    // out.
    const bool available = item->isAvailable();
    CMBXScopedLock itemGuard (itemLock);
    CMBXScopedLock guard (treeLock);
    if (auto* e = item->getXml())
    {
        // The mark is compared before and after, so only a real change is noted. An available item
        // turning unavailable goes from no mark to 1 and counts; one already marked 1 is written
        // again with no effect.
        const bool wasMarked = CPKXml::hasAttribute (*e, "Invalid");
        const auto mark = e->getStringAttribute ("Invalid");
        if (available)
            CPKXml::removeAttribute (*e, "Invalid");
        else
            CPKXml::setInt (*e, "Invalid", 1);
        if (CPKXml::hasAttribute (*e, "Invalid") != wasMarked || e->getStringAttribute ("Invalid") != mark)
            noteChange();
    }
    return available;
}

void CPKLibraryManager::recomputeLibraryIcon (CPKLibData* library)
{
    // Takes no lock itself; addItem and removeItem call it with treeLock held. Folders, master
    // libraries and online libraries keep the icon they have.
    if (library == nullptr || ! isUserLibrary (library) || attributeOf (library, "Place") == "Online")
        return;
    juce::String common;
    bool mixed = false;
    for (auto* entry : library->children)
    {
        const auto t = masterTypeOf (attributeOf (entry, "Type"));
        if (common.isEmpty())
            common = t;
        else if (t != common)
            mixed = true;
    }
    // The music icon covers music, an empty library and any mixture. Two Effect entries give the
    // effect icon, but an Effect beside a Sieve sets mixed and falls back to this one.
    juce::String icon = "Icon_MusicLibrary";
    if (! mixed && common == "Effect")
        icon = "Icon_EffectLibrary";
    else if (! mixed && common == "Sieve")
        icon = "Icon_C-HAFFLibrary";
    auto* e = library->getXml();
    // Called after each added or removed entry, so returning when nothing differs saves listeners
    // a notification every time.
    if (e == nullptr || CPKXml::getString (*e, "Icon") == icon)
        return;
    CPKXml::setString (*e, "Icon", icon);
    tellOfChange ([&] (CPKLibraryListener& l) { l.libraryIconChanged (this, library); });
}

//==================================================================================================
// Folders and libraries

bool CPKLibraryManager::removeNode (CPKLibData* node, bool force)
{
    if (node == nullptr)
        return false;
    CMBXScopedLock guard (treeLock);
    // The root cannot go even with force; force only overrides the CantDelete flag.
    if (node == root || (flagOf (node, "CantDelete") && ! force))
        return false;
    detach (node);
    tellOfChange ([&] (CPKLibraryListener& l) { l.libraryRemoved (this, node); });
    // Gives up the count the parent's list held. A caller that wants to use the node after this
    // call needs a count of its own.
    node->release();
    return true;
}

bool CPKLibraryManager::removeNodeById (const juce::Uuid& id, bool force)
{
    // Held across both steps, so the node found cannot be removed by another thread before
    // removeNode gets to it.
    CMBXScopedLock guard (treeLock);
    auto* node = findNode (id, nullptr, true);
    return node != nullptr && removeNode (node, force);
}

bool CPKLibraryManager::isBuiltInId (const juce::Uuid& id)
{
    // Compared as Uuid values, so the spelling of the constants, such as letter case, does not
    // matter.
    for (const char* builtIn : { localFolderId, myLibraryFolderId, guitarProgramsFolderId, allMusicId,
                                 allEffectProgramsId, allSieveProgramsId, myDownloadsId, topHitId, itunesLibraryId,
                                 myRecordingsId, presetGuitarProgramsId, presetSieveProgramsId })
        if (juce::Uuid (builtIn) == id)
            return true;
    return false;
}

const juce::XmlElement* CPKLibraryManager::builtInElement (const juce::Uuid& id)
{
    // Loaded on first use and kept. A failed load leaves the pointer null, so the next call tries
    // again. The element returned points into this template and lives only as long as it does.
    if (builtInTemplate == nullptr)
        builtInTemplate = loadLibraryTemplate();
    if (builtInTemplate == nullptr || ! isBuiltInId (id))
        return nullptr;
    const auto text = id.toString();
    // The top element itself is not matched, only what lies below it. The comparison is by text in
    // the form Uuid::toString gives, 32 hex digits without dashes, with letter case ignored.
    std::vector<const juce::XmlElement*> stack { builtInTemplate.get() };
    while (! stack.empty())
    {
        const auto* e = stack.back();
        stack.pop_back();
        for (auto* child : e->getChildIterator())
        {
            if (CPKXml::getString (*child, "ID").equalsIgnoreCase (text))
                return child;
            stack.push_back (child);
        }
    }
    return nullptr;
}

CPKLibData* CPKLibraryManager::createBuiltInNode (const juce::Uuid& id, const juce::String& tag)
{
    CMBXScopedLock guard (treeLock);
    if (root == nullptr)
        return nullptr;
    const auto* element = builtInElement (id);
    // The tag has to agree, so a library's ID cannot be used to make a folder.
    if (element == nullptr || element->getTagName() != tag)
        return nullptr;
    // Asking again is harmless: a node that is still in the tree is returned as it is, with no
    // notification.
    if (auto* existing = findNode (id, nullptr, true); existing != nullptr && tagOf (existing) == tag)
        return existing;

    // Its built-in parent, made again first when it is missing too.
    CPKLibData* parent = root;
    // An XmlElement has no link to its parent, so the template is walked for the element that has
    // this very one, by address, among its children.
    const juce::XmlElement* parentElement = nullptr;
    for (auto* candidate = builtInTemplate.get(); candidate != nullptr && parentElement == nullptr;)
    {
        std::vector<const juce::XmlElement*> stack { candidate };
        while (! stack.empty() && parentElement == nullptr)
        {
            const auto* e = stack.back();
            stack.pop_back();
            for (auto* child : e->getChildIterator())
            {
                if (child == element)
                {
                    parentElement = e;
                    break;
                }
                stack.push_back (child);
            }
        }
        break;
    }
    // A parent that is not a Folder is the template's outer element, and then the node goes
    // directly under the root.
    if (parentElement != nullptr && parentElement->getTagName() == "Folder")
    {
        const juce::Uuid parentId (CPKXml::getString (*parentElement, "ID"));
        parent = findFolder (parentId, nullptr, true);
        // Each call moves one level up the template, so the recursion ends at the outermost
        // folder. Parents are therefore in the tree, and announced, before their children.
        if (parent == nullptr)
            parent = createBuiltInNode (parentId, "Folder");
        if (parent == nullptr)
            return nullptr;
    }

    juce::XmlElement copy (*element);
    // Only the node itself comes back. Lists and entries below it in the template are not made
    // along with it.
    copy.deleteAllChildElements();
    CPKLibData* node = CPKLibData::createFromXml (&copy);
    if (node == nullptr)
        return nullptr;
    appendChild (parent, node);
    tellOfChange ([&] (CPKLibraryListener& l) { l.libraryAdded (this, node); });
    return node;
}

CPKLibData* CPKLibraryManager::createBuiltInFolder (const juce::Uuid& id) { return createBuiltInNode (id, "Folder"); }

CPKLibData* CPKLibraryManager::createBuiltInLibrary (const juce::Uuid& id) { return createBuiltInNode (id, "Library"); }

CPKListData* CPKLibraryManager::newFolderData (const juce::String& name, const juce::Uuid& id)
{
    // The new object's count belongs to the caller, who passes it on by putting the folder in a
    // list. A null ID asks for a fresh one.
    juce::XmlElement element ("Folder");
    CPKXml::setString (element, "ID", (id.isNull() ? CPKLibData::newId() : id).toString());
    CPKXml::setString (element, "Name", name.isNotEmpty() ? name : localised ("LibraryTreeItem_NewFolderDefaultName"));
    CPKXml::setString (element, "Icon", "Icon_Folder");
    return new CPKListData (&element);
}

CPKListData* CPKLibraryManager::newLibraryData (const juce::String& name, const juce::String& place, const juce::Uuid& id)
{
    juce::XmlElement element ("Library");
    // One text for both attributes: a new library is its own original.
    const auto idText = (id.isNull() ? CPKLibData::newId() : id).toString();
    CPKXml::setString (element, "ID", idText);
    CPKXml::setString (element, "OriginalID", idText);
    CPKXml::setString (element, "Name", name.isNotEmpty() ? name : localised ("LibraryTreeItem_NewSourceListDefaultName"));
    CPKXml::setString (element, "Place", place);
    CPKXml::setString (element, "Icon", "Icon_MusicLibrary");
    return new CPKListData (&element);
}

void CPKLibraryManager::collectFolderItems (CPKListData* target, CPKLibData* f)
{
    if (target == nullptr || f == nullptr)
        return;
    CMBXScopedLock guard (treeLock);
    std::vector<CPKLibData*> libraries;
    std::vector<CPKLibData*> stack { f };
    while (! stack.empty())
    {
        auto* node = stack.back();
        stack.pop_back();
        // Children are pushed in reverse because the stack hands back the last one first: for
        // lists A and B, B is pushed before A, so A and all below it come out before B.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            if (isList (*it))
                stack.push_back (*it);
        if (node != f)
            libraries.push_back (node);
    }
    // The walk above visits lists depth first in child-list order; folders hold no entries.
    for (auto* library : libraries)
    {
        if (tagOf (library) == "Folder")
            continue;
        for (auto* entry : library->children)
        {
            // The references keep the entry's ID and its order index from its own library, so
            // indexes from different libraries can coincide in the target.
            if (auto* ref = CPKLibData::createReference (entry, entry->id))
            {
                ref->orderIndex = entry->orderIndex;
                ref->parent = target;
                target->children.push_back (ref);
            }
        }
    }
    // One entry per item: the entries of one item end side by side (the sort keeps their order), and
    // the last of each run stays.
    target->sortByOriginalId (false);
    auto& list = target->children;
    std::vector<CPKLibData*> kept;
    kept.reserve (list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        // With sorted originals a, a, b, the first a is released, and the second a and b are kept.
        if (i + 1 < list.size() && list[i]->getEffectiveOriginalId() == list[i + 1]->getEffectiveOriginalId())
        {
            list[i]->parent = nullptr;
            list[i]->release();
            continue;
        }
        kept.push_back (list[i]);
    }
    // Until this swap the old list still contains the pointers released above; the loop only looks
    // forward, so none of them is read again.
    list.swap (kept);
}

juce::Uuid CPKLibraryManager::addLibrary (const juce::String& name, const juce::String& place,
                                          const juce::Uuid& parentFolderId, const juce::Uuid& id)
{
    CMBXScopedLock itemGuard (itemLock);
    CMBXScopedLock guard (treeLock);
    // An unknown parent is no error: the library then goes into the folder of myLibraryFolderId.
    // Only when that cannot be had either is the null ID returned.
    CPKLibData* parent = findFolder (parentFolderId, nullptr, true);
    if (parent == nullptr)
        parent = getFolder (juce::Uuid (myLibraryFolderId), true);
    if (parent == nullptr)
        return juce::Uuid::null();
    // An ID already in the tree would make two nodes answer to it.
    const bool taken = ! id.isNull() && findNode (id, nullptr, true) != nullptr;
    CPKListData* library = newLibraryData (name, place, taken ? juce::Uuid::null() : id);
    appendChild (parent, library);
    tellOfChange ([&] (CPKLibraryListener& l) { l.libraryAdded (this, library); });
    // Callers should go by this ID rather than the one they passed, since a null or taken one was
    // replaced.
    return library->id;
}

CPKLibData* CPKLibraryManager::createFolder (const juce::String& name, const juce::Uuid& parentId)
{
    CMBXScopedLock guard (treeLock);
    CPKLibData* parent = findFolder (parentId, nullptr, true);
    if (parent == nullptr)
        parent = getFolder (juce::Uuid (myLibraryFolderId), true);
    if (parent == nullptr)
        return nullptr;
    // Its count passes to the parent's list, so the pointer returned carries none for the caller.
    CPKListData* f = newFolderData (name, juce::Uuid::null());
    f->parent = parent;
    parent->children.push_back (f);
    tellOfChange ([&] (CPKLibraryListener& l) { l.libraryAdded (this, f); });
    return f;
}

CPKLibData* CPKLibraryManager::createTemporaryLibrary (const juce::Uuid& folderId)
{
    CMBXScopedLock guard (treeLock);
    // Not put in the tree and not announced: the caller owns the library and has to release it. An
    // unknown folder gives an empty one.
    CPKListData* library = newLibraryData ("Temp", "Local", juce::Uuid::null());
    if (auto* f = findFolder (folderId, nullptr, true))
        collectFolderItems (library, f);
    return library;
}

CPKLibData* CPKLibraryManager::createFilteredLibrary (CPKLibData* library, const juce::StringArray& types)
{
    if (library == nullptr)
        return nullptr;
    CMBXScopedLock guard (treeLock);
    // A duplicate of the list itself, which the matching entries then join as references.
    // Something that is not a list is dropped again below.
    CPKLibData* copy = CPKLibData::duplicateItem (library, juce::Uuid::null());
    if (copy == nullptr)
        return nullptr;
    if (! isList (copy))
    {
        copy->release();
        return nullptr;
    }
    const auto& entries = library->children;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        CPKLibData* entry = entries[i];
        // No types means no filter. The comparison is case-sensitive, so a type must be spelled as
        // in the attribute.
        if (! types.isEmpty() && ! types.contains (attributeOf (entry, "Type"), false))
            continue;
        if (auto* ref = CPKLibData::createReference (entry, entry->id))
        {
            // The position in the source, not in the copy: if entries 1 and 3 of four match, they
            // keep 1 and 3.
            ref->orderIndex = static_cast<int32_t> (i);
            ref->parent = copy;
            copy->children.push_back (ref);
        }
    }
    return copy;
}

CPKLibData* CPKLibraryManager::createLibraryFromXml (const juce::XmlElement& source)
{
    CMBXScopedLock guard (treeLock);
    CPKListData* library = newLibraryData ("Temp", "Local", juce::Uuid::null());
    const auto original = CPKXml::getString (source, "OriginalID");
    if (isIdText (original))
    {
        // Field and element are set together, so the new library has an ID of its own but still
        // tells which one it came from.
        library->originalId = juce::Uuid (original);
        CPKXml::setString (*library->getXml(), "OriginalID", original);
    }
    // Kept in the order of the source, repeats included, because this list and not the map decides
    // the order of the result.
    std::vector<juce::Uuid> ids;
    for (auto* child : source.getChildWithTagNameIterator ("Item"))
    {
        juce::XmlElement item (*child);
        CPKLibData::upgradeItemType (&item);
        const auto idText = CPKXml::getString (item, "ID");
        if (isIdText (idText))
            ids.emplace_back (idText);
    }
    // Every item by its ID in one walk of the tree, each the entry a look-up from the root finds
    // (findItem: the first item entry of that ID, lists depth first in child order), rather than a
    // walk of the whole tree for each: a search's answer of thousands of songs made this quadratic.
    std::unordered_map<juce::Uuid, CPKLibData*> found;
    found.reserve (ids.size());
    // A null value means wanted but not yet found, which lets the walk keep the first entry and
    // ignore later ones with the same ID.
    for (const auto& id : ids)
        found.emplace (id, nullptr);
    // Counts different IDs, not list entries: for x, y, x it starts at 2 and the walk stops after
    // two finds, though the library receives three references.
    size_t left = found.size();
    // A lambda cannot name itself, so it is passed in as an argument to recurse.
    const auto walk = [&] (const auto& self, CPKLibData* node) -> void {
        if (tagOf (node) == "Library")
        {
            for (auto* entry : node->children)
                if (auto it = found.find (entry->id); it != found.end() && it->second == nullptr && isItem (entry))
                {
                    it->second = entry;
                    if (--left == 0)
                        return;
                }
            return;
        }
        for (auto* child : node->children)
            if (left > 0 && isList (child))
                self (self, child);
    };
    if (root != nullptr && left > 0)
        walk (walk, root);
    // IDs without an entry in the tree still have null here and are left out without notice, so
    // the result can be shorter than the source.
    for (const auto& id : ids)
        if (auto* item = found[id])
            if (auto* ref = CPKLibData::createReference (item, item->id))
                appendChild (library, ref);
    return library;
}

std::unique_ptr<juce::XmlElement> CPKLibraryManager::createLibraryXml (CPKLibData* library)
{
    if (library == nullptr || library->getXml() == nullptr)
        return nullptr;
    CMBXScopedLock guard (treeLock);
    auto out = std::make_unique<juce::XmlElement> (*library->getXml());
    out->deleteAllChildElements();
    // New elements with three attributes each: set directly, with the names made once.
    static const juce::Identifier itemTag ("Item"), idName ("ID"), originalName ("OriginalID"), orderName ("Order");
    std::vector<juce::XmlElement*> items;
    items.reserve (library->children.size());
    for (auto* entry : library->children)
    {
        // Skipped entries use no number: Order counts the items written, so it runs from 0 without
        // gaps.
        if (! isItem (entry))
            continue;
        auto* item = new juce::XmlElement (itemTag);
        item->setAttribute (idName, entry->id.toString());
        item->setAttribute (originalName, entry->getEffectiveOriginalId().toString());
        item->setAttribute (orderName, static_cast<int> (items.size()));
        items.push_back (item);
    }
    prependAll (*out, items);
    return out;
}

void CPKLibraryManager::appendLibraryItemsXml (juce::XmlElement& parent, CPKLibData* library)
{
    if (library == nullptr)
        return;
    CMBXScopedLock guard (treeLock);
    std::vector<juce::XmlElement*> items;
    for (auto* entry : library->children)
    {
        const auto* e = entry->getXml();
        if (! isItem (entry) || e == nullptr)
            continue;
        // Unlike createLibraryXml, this copies the whole element, so the result can be read
        // without the tree at hand.
        auto* copy = new juce::XmlElement (*e);
        CPKXml::setInt (*copy, "Order", static_cast<int> (items.size()));
        items.push_back (copy);
    }
    // Prepending would put the items ahead of children that are already there, so a parent with
    // contents gets them at the end, one by one.
    if (parent.getNumChildElements() == 0)
        prependAll (parent, items);
    else
        for (auto* item : items)
            parent.addChildElement (item);
}

//==================================================================================================
// Moving

void CPKLibraryManager::moveItems (const juce::Uuid& libraryId, const juce::Uuid& anchorId, const std::vector<juce::Uuid>& ids)
{
    CMBXScopedLock guard (treeLock);
    CPKLibData* library = findLibrary (libraryId, nullptr, true);
    if (library == nullptr)
        return;
    auto& list = library->children;
    auto positionOf = [&list] (const juce::Uuid& id) -> long
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->id == id)
                return static_cast<long> (i);
        return -1;
    };
    auto listed = [&ids] (const juce::Uuid& id) { return std::find (ids.begin(), ids.end(), id) != ids.end(); };

    CPKLibData* anchor = nullptr;
    if (! anchorId.isNull())
    {
        // In the list A B C D with anchor B and moving B and D, B moves itself, so the anchor
        // steps back to A and the result is A B D C. If no entry before it stays put, or the
        // anchor ID is null, the moved ones go to the front.
        long at = positionOf (anchorId);
        // An anchor that is not in this library cancels the move with the list untouched.
        if (at < 0)
            return;
        // The moved entries follow the nearest preceding entry that does not move itself.
        while (at >= 0 && listed (list[static_cast<size_t> (at)]->id))
            --at;
        anchor = at >= 0 ? list[static_cast<size_t> (at)] : nullptr;
    }

    // Room for every taken entry is made before the first leaves its place, and the list only
    // shrinks until they go back: nothing can fail half-way and lose an entry.
    std::vector<CPKLibData*> taken;
    taken.reserve (ids.size());
    // The order of the IDs, not of the list, becomes the order of the moved entries; IDs not found
    // here are passed over.
    for (const auto& id : ids)
    {
        const long at = positionOf (id);
        if (at < 0)
            continue;
        CPKLibData* entry = list[static_cast<size_t> (at)];
        // Erasing a raw pointer releases nothing, so the list's own count travels with the entry.
        // This extra one is given back once the entry is listed again.
        entry->retain();
        entry->parent = nullptr;
        list.erase (list.begin() + at);
        taken.push_back (entry);
    }
    size_t insertAt = 0;
    // Looked up again because the erasures have shifted it: moving D and A after C in A B C D
    // leaves B C, so the insertion point is 2 and the result is B C D A.
    if (anchor != nullptr)
        insertAt = static_cast<size_t> (std::find (list.begin(), list.end(), anchor) - list.begin()) + 1;
    list.insert (list.begin() + static_cast<long> (insertAt), taken.begin(), taken.end());
    for (auto* entry : taken)
    {
        entry->parent = library;
        entry->release();
    }
    // The whole list is numbered anew, as entries that did not move may have shifted too.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->orderIndex = static_cast<int32_t> (i);
    tellOfChange ([&] (CPKLibraryListener& l) { l.libraryContentsChanged (this, library); });
}

bool CPKLibraryManager::canMoveInto (CPKLibData* node, CPKLibData* target)
{
    if (node == nullptr || target == nullptr)
        return false;
    // Only folders accept nodes here, so a library cannot be put inside a library.
    if (flagOf (node, "CantMove") || tagOf (target) != "Folder" || flagOf (target, "CantEdit"))
        return false;
    // The tree stays a tree: never into the node itself or below it.
    CMBXScopedLock guard (treeLock);
    // Starts at the target itself, so moving a node into itself is refused along with anything
    // below it.
    for (auto* at = target; at != nullptr; at = at->parent)
        if (at == node)
            return false;
    return true;
}

bool CPKLibraryManager::moveNode (CPKLibData* node, CPKLibData* newParent, int)
{
    // Checks just what keeps the tree whole; the CantMove and CantEdit flags are read in
    // canMoveInto, which a caller has to ask first.
    if (node == nullptr || newParent == nullptr || ! isList (newParent) || node == root)
        return false;
    CMBXScopedLock guard (treeLock);
    for (auto* at = newParent; at != nullptr; at = at->parent)
        if (at == node)
            return false;
    // Has to come before appendChild, which overwrites the parent and would leave the node in two
    // lists. The count moves from the old list to the new one, and the node lands at the end.
    detach (node);
    appendChild (newParent, node);
    // The library passed is null here, so listeners must be ready for that in libraryIconChanged.
    tellOfChange ([&] (CPKLibraryListener& l) { l.libraryIconChanged (this, nullptr); });
    return true;
}

std::unique_ptr<juce::XmlElement> CPKLibraryManager::copyForSearch (CPKLibData* source, const CPKSearchWords* words,
                                                                   const std::function<bool()>& stop, bool entriesOnly)
{
    if (source == nullptr)
        return nullptr;
    // A list's entries are references: only their masters carry the names a search compares.
    // Attributes only: an item's children (markers and the like) are nothing a search reads.
    static const juce::Identifier idName ("ID"), originalName ("OriginalID"), orderName ("Order"), itemTag ("Item");
    // The copy constructor takes the attribute names over as they are, without the name pool; an
    // item with children has its attributes copied one by one instead.
    auto attributesOf = [] (const juce::XmlElement& from) {
        if (from.getFirstChildElement() == nullptr)
            return new juce::XmlElement (from);
        auto* copy = new juce::XmlElement (from.getTagName());
        for (int i = 0, n = from.getNumAttributes(); i < n; ++i)
            copy->setAttribute (from.getAttributeName (i), from.getAttributeValue (i));
        return copy;
    };
    // A master in All Music mostly holds its own ID and place already: the copy keeps the value it
    // shares with the master instead of a new string of the same text.
    auto setUnlessSame = [] (juce::XmlElement& e, const juce::Identifier& name, const char* text) {
        if (! e.compareAttribute (name, juce::StringRef (text)))
            e.setAttribute (name, juce::String (text));
    };
    // The text juce::Uuid::toString gives, without a string made for it.
    auto hexOf = [] (const juce::Uuid& id) {
        static constexpr char digits[] = "0123456789abcdef";
        // Thirty-two digits and a closing zero, which the initialiser puts there. A byte of 3c
        // gives "3" and "c", high half first.
        std::array<char, 33> hex {};
        const auto* raw = id.getRawData();
        for (size_t i = 0; i < 16; ++i)
        {
            hex[2 * i] = digits[raw[i] >> 4];
            hex[2 * i + 1] = digits[raw[i] & 15];
        }
        return hex;
    };
    std::unique_ptr<juce::XmlElement> out;
    // The matches are gathered in a list this thread keeps from one search to the next. Grown anew
    // each time, it would ask for blocks of kilobytes, and such a request makes the allocator sort its
    // whole store of small free blocks first (a large library leaves that store long), after which
    // every small block of the answer takes the allocator's slow path.
    static thread_local std::vector<juce::XmlElement*> gathered;
    auto& items = gathered;
    items.clear();
    // Runs on every way out. It drops pointers and deletes nothing: by then the elements belong to
    // the result or dropItems has deleted them.
    struct Trim
    {
        std::vector<juce::XmlElement*>& list;
        ~Trim()
        {
            list.clear();
            if (list.capacity() > 65536) // the answer of a whole large library is not kept
                std::vector<juce::XmlElement*>().swap (list);
        }
    } trim { items };
    // Until they are put into the result, the gathered elements belong to nobody else, so each
    // early return must call this first.
    auto dropItems = [&] {
        for (auto* item : items)
            delete item;
        items.clear();
    };
    // The entries may change between two slices: a later search covers what this one missed.
    constexpr size_t slice = searchSlice;
    int order = 0;
    for (size_t next = 0;;)
    {
        // Asked before each slice while treeLock is free, so a long search can be abandoned and
        // other threads can reach the tree between slices.
        if (stop && stop())
        {
            dropItems();
            return nullptr;
        }
        CMBXScopedLock guard (treeLock);
        auto* element = source->getXml();
        if (element == nullptr)
        {
            dropItems();
            return nullptr;
        }
        if (out == nullptr)
        {
            // The source's own children are the entries below, not copied twice.
            out = std::make_unique<juce::XmlElement> (element->getTagName());
            for (int i = 0; i < element->getNumAttributes(); ++i)
                out->setAttribute (element->getAttributeName (i), element->getAttributeValue (i));
        }
        if (words != nullptr)
            searchIndex.followLocale();
        // The size is read anew for each slice since the list may have changed. With ten entries
        // and a slice of four, the rounds would cover 0 to 3, 4 to 7, and 8 and 9.
        const size_t first = next, end = std::min (source->children.size(), next + slice);
        std::array<CPKSearchIndex::Verdict, slice> verdicts;
        if (words != nullptr)
            searchIndex.look (source->children.data() + first, end - first, *words, verdicts.data());
        for (; next < end; ++next)
        {
            auto* entry = source->children[next];
            // An entry the index holds is an item with an element (its master's): most are, and
            // are told by the index alone, without a look at the entry's type.
            const auto verdict = words != nullptr ? verdicts[next - first] : CPKSearchIndex::notHeld;
            const bool indexed = verdict != CPKSearchIndex::notHeld;
            if (verdict == CPKSearchIndex::fails)
            {
                // A failed entry still uses up a number, so Order gives the place among all items
                // and not among the matches: if only the third of three matches, it gets 2.
                ++order;
                continue;
            }
            // For an entry the index does not hold, the type has to be checked. One that is no
            // item, or has no element, is skipped without using a number.
            auto* master = indexed || dynamic_cast<CPKItemData*> (entry) != nullptr ? entry->getXml() : nullptr;
            if (master == nullptr)
                continue;
            const int place = order++;
            // Entries the index could not judge are compared directly with the master's element.
            if (words != nullptr && ! indexed && ! words->matches (*master))
                continue;
            std::array<char, 16> digits {};
            // to_chars writes no closing zero, so the range stops one short of the array and the
            // last byte stays zero. Ten digits are the most an int needs here.
            std::to_chars (digits.data(), digits.data() + digits.size() - 1, place);
            if (entriesOnly)
            {
                auto* item = new juce::XmlElement (itemTag);
                // A text of its own: the master's, shared, would cost a walk of the master's
                // attributes, which a large library keeps out of the caches, more than a small block.
                item->setAttribute (idName, juce::String (hexOf (entry->id).data()));
                item->setAttribute (orderName, juce::String (digits.data()));
                items.push_back (item);
                continue;
            }
            auto* item = attributesOf (*master);
            // The copy comes from the master, so the ID must be replaced by the entry's own for
            // the caller to find the entry in this list.
            setUnlessSame (*item, idName, hexOf (entry->id).data());
            setUnlessSame (*item, originalName, hexOf (entry->getEffectiveOriginalId()).data());
            setUnlessSame (*item, orderName, digits.data());
            items.push_back (item);
        }
        // An empty source leaves here in the first round, and the result is its attributes with no
        // children.
        if (next >= source->children.size())
            break;
    }
    // Appending walks the child list each time; prepending from the back keeps a long list linear.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        out->prependChildElement (*it);
    return out;
}
