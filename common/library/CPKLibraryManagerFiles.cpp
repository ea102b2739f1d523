#include "common/library/CPKLibraryManager.h"

#include "common/library/CPKLibraryManagerDetail.h"
#include "common/library/CPKVersion.h"

#include "marlow_juce/common/CMBXResource.h"
#include "platform/SafeFile.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <unordered_map>

using namespace plektra::librarydetail;

namespace
{
// IDs by open addressing. A load checks and looks up a few hundred thousand of them, and the
// standard containers' node per entry (an allocation, a cache miss) cost more than the rest of the
// work. The zero ID marks a free slot and is never stored.
template <typename Value>
class IdTable
{
public:
    // The value stored for the ID (the given one when the ID is new) and whether it is new;
    // (null, false) for the zero ID.
    std::pair<Value*, bool> insert (const juce::Uuid& id, Value value = {})
    {
        Key key (id);
        if (key.isFree())
            return { nullptr, false };
        if ((used + 1) * 2 > slots.size())
            grow();
        auto& slot = slotFor (key);
        if (! slot.key.isFree())
            return { &slot.value, false };
        slot.key = key;
        slot.value = value;
        ++used;
        return { &slot.value, true };
    }

    Value* find (const juce::Uuid& id)
    {
        Key key (id);
        if (key.isFree() || slots.empty())
            return nullptr;
        auto& slot = slotFor (key);
        return slot.key.isFree() ? nullptr : &slot.value;
    }

private:
    struct Key
    {
        uint64_t a = 0, b = 0;
        Key() = default;
        explicit Key (const juce::Uuid& id)
        {
            std::memcpy (&a, id.getRawData(), sizeof a);
            std::memcpy (&b, id.getRawData() + 8, sizeof b);
        }
        bool isFree() const noexcept { return a == 0 && b == 0; }
        bool operator== (const Key& other) const noexcept { return a == other.a && b == other.b; }
        // Both halves, every bit mixed into the low ones the table uses: IDs made by counting differ
        // only in their last bytes, random ones anywhere.
        size_t hash() const noexcept { return static_cast<size_t> (mix (a ^ mix (b))); }
        static uint64_t mix (uint64_t x) noexcept
        {
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdull;
            x ^= x >> 33;
            x *= 0xc4ceb9fe1a85ec53ull;
            return x ^ (x >> 33);
        }
    };
    struct Slot
    {
        Key key;
        Value value {};
    };

    Slot& slotFor (const Key& key)
    {
        const size_t mask = slots.size() - 1;
        for (size_t i = key.hash() & mask;; i = (i + 1) & mask)
            if (slots[i].key.isFree() || slots[i].key == key)
                return slots[i];
    }

    void grow()
    {
        std::vector<Slot> old (std::max<size_t> (64, slots.size() * 2));
        old.swap (slots);
        for (auto& slot : old)
            if (! slot.key.isFree())
                slotFor (slot.key) = slot;
    }

    std::vector<Slot> slots;
    size_t used = 0;
};

void logLoad (const juce::String& message)
{
    std::fprintf (stderr, "Plektra: library: %s\n", message.toRawUTF8());
}

// Dotted versions compared part by part as integers, missing parts 0.
int compareVersions (const juce::String& a, const juce::String& b)
{
    juce::StringArray x, y;
    x.addTokens (a, ".", {});
    y.addTokens (b, ".", {});
    for (int i = 0; i < std::max (x.size(), y.size()); ++i)
    {
        const int p = i < x.size() ? CPKXml::parseInt (x[i]) : 0;
        const int q = i < y.size() ? CPKXml::parseInt (y[i]) : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

// The library element of a parsed document: "Libraries" under the "Root", or a document whose root
// is "Libraries" itself (older files); null when the document is no library.
juce::XmlElement* librariesOf (const juce::XmlElement& document)
{
    if (document.getTagName() == "Libraries")
        return const_cast<juce::XmlElement*> (&document);
    if (document.getTagName() == "Root")
        return document.getChildByName ("Libraries");
    return nullptr;
}

// The element's first child, taken off it: the loaded document's elements become the tree's own
// without a copy. Taking the first keeps it linear (JUCE finds a child to remove by walking).
std::unique_ptr<juce::XmlElement> takeFirstChild (juce::XmlElement& parent)
{
    auto* first = parent.getFirstChildElement();
    if (first != nullptr)
        parent.removeChildElement (first, false);
    return std::unique_ptr<juce::XmlElement> (first);
}

juce::String dataVersionOf (const juce::XmlElement& document)
{
    if (auto* v = CPKXml::getChild (document, "Version"))
        return CPKXml::getString (*v, "Version");
    return CPKXml::getString (document, "PlektraVersion");
}

// A copy of the element's attributes without its children: a list node's children are nodes.
juce::XmlElement shallowCopy (const juce::XmlElement& e)
{
    return plektra::platform::xml::copyWithoutChildren (e);
}

void appendChild (CPKLibData* list, CPKLibData* node)
{
    node->orderIndex = static_cast<int32_t> (list->children.size());
    node->parent = list;
    list->children.push_back (node);
}

juce::File moveAsideStale (const juce::File& file)
{
    const std::time_t now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char stamp[32];
    std::strftime (stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const auto aside = file.getParentDirectory()
                           .getChildFile (file.getFileNameWithoutExtension() + ".stale-" + juce::String (stamp) + file.getFileExtension())
                           .getNonexistentSibling (false);
    return file.moveFileTo (aside) ? aside : juce::File();
}
} // namespace

// Building the tree from one document: the masters by ID for the user libraries' references,
// the IDs in use, and the entries of user libraries waiting for their masters.
struct CPKLibraryManager::LoadState
{
    using IdSet = IdTable<bool>;
    IdTable<CPKLibData*> masters;
    IdSet nodeIds;
    std::vector<std::pair<CPKLibData*, std::unique_ptr<juce::XmlElement>>> pending;
    CPKLibraryManager* manager = nullptr;

    // The element's ID when it is 32 hexadecimal digits and not yet taken in `taken`; else a fresh
    // one, written into the element, and logged.
    juce::Uuid checkedId (juce::XmlElement& e, IdSet& taken, const char* where)
    {
        const auto text = CPKXml::getString (e, "ID");
        juce::Uuid id = juce::Uuid::null();
        CPKLibData::readIdText (text, id);
        if (id.isNull() || ! taken.insert (id).second)
        {
            const auto fresh = CPKLibData::newId();
            logLoad (juce::String (where) + " ID \"" + text.substring (0, 40) + "\" " + (id.isNull() ? "is not valid" : "is used twice")
                     + ": given " + fresh.toString());
            const bool originalWasId = CPKXml::getString (e, "OriginalID") == text;
            id = fresh;
            CPKXml::setString (e, "ID", id.toString());
            if (originalWasId)
                CPKXml::setString (e, "OriginalID", id.toString());
            taken.insert (id);
        }
        const int original = CPKXml::findAttribute (e, "OriginalID");
        if (original >= 0 && ! isIdText (e.getAttributeValue (original)))
            CPKXml::setString (e, "OriginalID", id.toString());
        return id;
    }

    // The node takes the element itself.
    CPKLibData* buildItem (std::unique_ptr<juce::XmlElement> item, CPKLibData* library, IdSet& idsInLibrary, bool isMaster)
    {
        CPKXml::removeAttribute (*item, "Order"); // the position in the list is the order
        checkedId (*item, idsInLibrary, "item");
        if (! CPKXml::hasAttribute (*item, "OriginalID"))
            CPKXml::setString (*item, "OriginalID", CPKXml::getString (*item, "ID"));
        CPKLibData::upgradeItemType (item.get());
        const auto type = CPKXml::getString (*item, "Type");
        // An "Item" element makes an item node or none, so the node needs no type check.
        CPKLibData* node = CPKLibData::createFromXml (std::move (item));
        if (node == nullptr)
        {
            logLoad ("an item of unknown Type \"" + type + "\" was left out");
            return nullptr;
        }
        jassert (isItem (node));
        appendChild (library, node);
        if (isMaster)
        {
            masters.insert (node->id, node);
            if (! node->originalId.isNull())
                masters.insert (node->originalId, node);
        }
        return node;
    }

    // Takes the element's children off it into the tree.
    void build (juce::XmlElement& element, CPKLibData* parent)
    {
        while (auto child = takeFirstChild (element))
        {
            const auto& tag = child->getTagName();
            if (tag != "Folder" && tag != "Library")
            {
                if (tag == "Item")
                    logLoad ("an item outside any library was left out");
                continue;
            }
            auto copy = shallowCopy (*child);
            checkedId (copy, nodeIds, tag == "Folder" ? "folder" : "library");
            CPKLibData* node = CPKLibData::createFromXml (&copy);
            appendChild (parent, node);
            if (tag == "Folder")
            {
                build (*child, node);
                continue;
            }
            const bool master = CPKXml::getString (copy, "MasterLibrary").isNotEmpty();
            const bool online = CPKXml::getString (copy, "Place") == "Online";
            IdSet ids;
            while (auto item = takeFirstChild (*child))
            {
                if (! item->hasTagName ("Item"))
                    continue;
                if (master || online)
                    buildItem (std::move (item), node, ids, master);
                else
                    pending.emplace_back (node, std::move (item));
            }
        }
    }

    // User libraries hold references to the masters with the same OriginalID. An entry whose master
    // is gone but that carries its own data becomes a master again; one without data is dropped.
    void resolvePending()
    {
        std::unordered_map<CPKLibData*, IdSet> idsByLibrary;
        // The IDs of a master library that takes entries without masters, gathered at the first.
        std::unordered_map<CPKLibData*, IdSet> idsByMasterLibrary;
        CPKLibData* lastLibrary = nullptr;
        IdSet* lastIds = nullptr;
        for (auto& [library, element] : pending)
        {
            // A library's entries come one after another.
            if (library != lastLibrary)
            {
                lastLibrary = library;
                lastIds = &idsByLibrary[library];
            }
            auto& ids = *lastIds;
            auto& e = *element;
            const juce::Uuid id = checkedId (e, ids, "entry");
            const auto originalText = CPKXml::getString (e, "OriginalID");
            juce::Uuid original = id;
            CPKLibData::readIdText (originalText, original);
            CPKLibData* master = nullptr;
            if (auto* found = masters.find (original))
                master = *found;
            if (master == nullptr && CPKXml::hasAttribute (e, "Type"))
            {
                if (auto* masterLibrary = manager->findMasterLibrary (CPKXml::getString (e, "Type")))
                {
                    auto [known, first] = idsByMasterLibrary.try_emplace (masterLibrary);
                    if (first)
                        for (auto* existing : masterLibrary->children)
                            known->second.insert (existing->id);
                    CPKXml::setString (e, "ID", original.toString());
                    CPKXml::setString (e, "OriginalID", original.toString());
                    master = buildItem (std::move (element), masterLibrary, known->second, true);
                    if (master != nullptr)
                        logLoad ("the item " + original.toString() + " had no master: made one from its entry");
                }
            }
            if (master == nullptr)
            {
                logLoad ("the entry " + id.toString() + " refers to no item and was left out");
                continue;
            }
            if (auto* ref = CPKLibData::createReference (master, id))
                appendChild (library, ref);
        }
        pending.clear();
    }
};

juce::File CPKLibraryManager::getLibraryFilePath (bool secondFile) const
{
    return folder.getChildFile (secondFile ? "Libraries2.xml" : "Libraries.xml");
}

juce::File CPKLibraryManager::getAutosaveFile() const { return folder.getChildFile (".Libraries.xml"); }

juce::File CPKLibraryManager::getAutosaveFilePath()
{
    return juce::File (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra")).getChildFile (".Libraries.xml");
}

std::unique_ptr<juce::XmlElement> CPKLibraryManager::loadLibraryTemplate()
{
    if (auto* resources = CMBXResource::instance())
        return resources->loadXml ("Libraries2_Template", "xml");
    CMBXResource local;
    return local.loadXml ("Libraries2_Template", "xml");
}

std::unique_ptr<juce::XmlElement> CPKLibraryManager::tryLoad (const juce::File& file)
{
    // Through the checked reader: JUCE's own parser reads past its buffer on broken UTF-8 and
    // recurses once per nesting level.
    juce::String why, dropped;
    auto document = plektra::platform::xml::parseFile (file, &why, &CPKXml::storedFileBounds(), &dropped);
    if (dropped.isNotEmpty())
        logLoad ("the file " + file.getFullPathName() + " had more than a library keeps: dropped " + dropped);
    if (document != nullptr && librariesOf (*document) == nullptr)
    {
        why = "the file is no library (its root element is <" + document->getTagName().substring (0, 40) + ">)";
        document.reset();
    }
    if (document != nullptr)
        return document;
    // Never overwrite what the user had: the damaged file is kept beside the new library.
    loadError = why;
    damagedBackup = plektra::platform::safefile::keepAside (file);
    logLoad ("the file " + file.getFullPathName() + " is damaged (" + why + "); kept as "
             + (damagedBackup == juce::File() ? juce::String ("nothing: it could not be moved") : damagedBackup.getFullPathName()));
    return nullptr;
}

int CPKLibraryManager::initialise()
{
    CMBXScopedLock classGuard (getClassLock());
    CMBXScopedLock itemGuard (itemLock);
    CMBXScopedLock guard (treeLock);

    int result = loadedNormally;
    bool damaged = false;     // a library file (not the copy) was damaged
    bool copyDamaged = false; // the auto-save copy was
    loadError.clear();
    damagedBackup = juce::File();
    staleAutosaveBackup = juce::File();
    std::unique_ptr<juce::XmlElement> loaded;

    // Saves killed before their rename leave their temporary files behind; each later save makes
    // another, so they are cleared here once the file they were for has been written again.
    for (const auto& name : plektra::platform::safefile::removeLeftovers (folder))
        logLoad ("removed " + name + ", left by a save that did not finish");

    const auto autosave = getAutosaveFile();
    if (autosave.existsAsFile())
    {
        // A copy older than the library file lost the race to a normal save: the file is newer.
        juce::File newest;
        for (bool second : { false, true })
            if (newest == juce::File() && getLibraryFilePath (second).existsAsFile())
                newest = getLibraryFilePath (second);
        if (newest != juce::File() && autosave.getLastModificationTime() < newest.getLastModificationTime())
        {
            staleAutosaveBackup = moveAsideStale (autosave);
            logLoad ("the auto-save copy is older than " + newest.getFileName() + "; kept as "
                     + staleAutosaveBackup.getFullPathName());
        }
        else
        {
            loaded = tryLoad (autosave);
            copyDamaged = loaded == nullptr;
            if (loaded != nullptr)
                result = loadedFromAutosaveCopy;
        }
    }
    for (bool second : { false, true })
    {
        if (loaded != nullptr)
            break;
        const auto file = getLibraryFilePath (second);
        if (! file.existsAsFile())
            continue;
        loaded = tryLoad (file);
        damaged = damaged || loaded == nullptr;
    }
    // A damaged file costs the user data, even when an older file could stand in for it; a damaged
    // copy with a good library file behind it costs only what the copy held beyond that file.
    if (result != loadedFromAutosaveCopy && (damaged || (copyDamaged && loaded == nullptr)))
        result = damagedFileReplacedByTemplate;
    else if (copyDamaged)
        result = damagedAutosaveCopyKeptAside;

    const bool fromFile = loaded != nullptr;
    if (loaded == nullptr)
        loaded = loadLibraryTemplate();
    if (loaded == nullptr || librariesOf (*loaded) == nullptr)
    {
        logLoad ("the built-in library template is missing");
        loaded = std::make_unique<juce::XmlElement> ("Root");
        auto* libraries = loaded->createNewChildElement ("Libraries");
        libraries->setAttribute ("ID", rootId);
    }

    // A fresh tree replaces whatever was loaded before.
    for (auto** member : { &selectedNode, &displayedLibrary, &focusedItem })
        if (auto* node = std::exchange (*member, nullptr))
            node->release();
    releaseTree();

    dataVersion = dataVersionOf (*loaded);
    buildTreeFrom (*librariesOf (*loaded));
    loaded.reset();
    completeLibraryTree (fromFile);
    rebuildSearchIndex();

    juce::Uuid selected (allEffectProgramsId);
    if (auto* store = getSettingsStore())
    {
        const auto stored = store->getSelectedLibrary();
        if (isIdText (stored) && findNode (juce::Uuid (stored), nullptr, true) != nullptr)
            selected = juce::Uuid (stored);
    }
    setSelectedLibrary (findNode (selected, nullptr, true), true);
    return result;
}

void CPKLibraryManager::buildTreeFrom (juce::XmlElement& libraries)
{
    LoadState state;
    state.manager = this;
    auto copy = shallowCopy (libraries);
    copy.setTagName ("Libraries");
    state.checkedId (copy, state.nodeIds, "root");
    root = CPKLibData::createFromXml (&copy);
    state.build (libraries, root);
    state.resolvePending();
}

void CPKLibraryManager::completeLibraryTree (bool fromFile)
{
    // Built-in folders and libraries the user deleted come back (empty).
    for (const char* id : { localFolderId, myLibraryFolderId, guitarProgramsFolderId, allMusicId, allEffectProgramsId,
                            allSieveProgramsId, myRecordingsId, myDownloadsId, itunesLibraryId, topHitId,
                            presetGuitarProgramsId, presetSieveProgramsId })
    {
        const juce::Uuid uuid (id);
        if (findNode (uuid, nullptr, true) != nullptr)
            continue;
        if (const auto* e = builtInElement (uuid))
            createBuiltInNode (uuid, e->getTagName());
    }

    if (fromFile)
        CPKListData::fixPresetTexts (dynamic_cast<CPKListData*> (findMasterLibrary ("Effect")), dataVersion,
                                     getVersionString (true));

    // Presets arrive with the version that brought them; a file written by this version or a later
    // one already had its chance, so a preset the user deleted stays deleted.
    if (dataVersion.isEmpty() || compareVersions (dataVersion, getVersionString (true)) < 0)
    {
        mergePresets ("PresetGuitarPrograms");
        mergePresets ("PresetSievePrograms");
        mergePresets ("PresetRhythmPatterns");
    }
}

void CPKLibraryManager::mergePresets (const char* resourceName)
{
    std::unique_ptr<juce::XmlElement> presets;
    if (auto* resources = CMBXResource::instance())
        presets = resources->loadXml (resourceName, "xml");
    else
        presets = CMBXResource().loadXml (resourceName, "xml");
    if (presets == nullptr)
        return;
    const auto listText = CPKXml::getString (*presets, "Library");
    CPKLibData* list = isIdText (listText) ? findLibrary (juce::Uuid (listText), nullptr, true) : nullptr;

    for (auto* release : presets->getChildWithTagNameIterator ("Release"))
    {
        const auto since = CPKXml::getString (*release, "Version");
        if (dataVersion.isNotEmpty() && compareVersions (since, dataVersion) <= 0)
            continue;
        for (auto* item : release->getChildWithTagNameIterator ("Item"))
        {
            const auto idText = CPKXml::getString (*item, "ID");
            if (! isIdText (idText))
                continue;
            auto* masterLibrary = findMasterLibrary (CPKXml::getString (*item, "Type"));
            if (masterLibrary == nullptr || searchEntries (masterLibrary, juce::Uuid (idText), false) != nullptr)
                continue; // what the user has is never changed
            juce::XmlElement copy (*item);
            CPKLibData::upgradeItemType (&copy);
            CPKLibData* node = CPKLibData::createFromXml (&copy);
            if (node == nullptr)
                continue;
            const auto dateAdded = CPKXml::getString (copy, "DateAdded");
            if (addItem (node, list, { false, true }) == nullptr)
            {
                node->release();
                continue;
            }
            // A preset keeps the date it was made, not the date of this start.
            if (dateAdded.isNotEmpty())
                CPKXml::setString (*node->getXml(), "DateAdded", dateAdded);
        }
    }
}

//==================================================================================================
// Saving

juce::XmlElement* CPKLibraryManager::writeNode (CPKLibData* node)
{
    const auto* source = node->getXml();
    auto* e = source != nullptr ? new juce::XmlElement (plektra::platform::xml::copyWithoutChildren (*source))
                                : new juce::XmlElement ("Folder");
    CPKXml::setString (*e, "ID", node->id.toString());

    std::vector<juce::XmlElement*> children;
    children.reserve (node->children.size());
    // An online library's entries are search results of this run: the file keeps the library only.
    const bool online = source != nullptr && source->getTagName() == "Library" && CPKXml::getString (*source, "Place") == "Online";
    static const std::vector<CPKLibData*> noChildren;
    int order = 0;
    for (auto* child : online ? noChildren : node->children)
    {
        if (isList (child))
        {
            children.push_back (writeNode (child));
            continue;
        }
        if (child->owner != nullptr && child->xml == nullptr)
        {
            auto* ref = new juce::XmlElement ("Item");
            CPKXml::setString (*ref, "ID", child->id.toString());
            CPKXml::setString (*ref, "OriginalID", child->owner->id.toString());
            CPKXml::setInt (*ref, "Order", order++);
            children.push_back (ref);
            continue;
        }
        if (const auto* data = child->getXml())
        {
            auto* copy = new juce::XmlElement (*data);
            CPKXml::setString (*copy, "ID", child->id.toString());
            CPKXml::setInt (*copy, "Order", order++);
            children.push_back (copy);
        }
    }
    prependAll (*e, children);
    return e;
}

std::unique_ptr<juce::XmlElement> CPKLibraryManager::createLibraryDocument()
{
    // The item lock keeps the player's writes into items apart from the copy.
    CMBXScopedLock itemGuard (itemLock);
    CMBXScopedLock guard (treeLock);
    if (root == nullptr)
        return nullptr;
    auto document = std::make_unique<juce::XmlElement> ("Root");
    document->createNewChildElement ("Version")->setAttribute ("Version", getVersionString (true));
    document->addChildElement (writeNode (root));
    return document;
}

bool CPKLibraryManager::saveUserChange()
{
    const bool written = saveToFile (getLibraryFilePath (false));
    if (written)
        getAutosaveFile().deleteFile();
    return written;
}

bool CPKLibraryManager::saveToFile (const juce::File& file)
{
    callListeners ([this] (CPKLibraryListener& l) { l.libraryWillBeSaved (this); });
    auto document = createLibraryDocument();
    if (document == nullptr)
        return false;
    const auto text = document->toString();
    document.reset();
    juce::String error;
    const bool written = fileWriter ? fileWriter (file, text, &error)
                                    : plektra::platform::safefile::writeAtomically (file, text, 0644, &error);
    if (! written)
        logLoad ("cannot save to " + file.getFullPathName() + ": " + error + " (the old file is unchanged)");
    return written;
}
