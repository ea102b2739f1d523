#include "common/library/CPKLibraryManager.h"

#include "common/library/CPKLibraryManagerDetail.h"
#include "common/library/CPKLibrarySaveQueue.h"
#include "common/library/CPKSongData.h"
#include "common/library/CPKVersion.h"

#include "marlow_juce/common/CMBXResource.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

    size_t size() const noexcept { return used; }

    // Room for `count` IDs in all without growing on the way.
    void reserve (size_t count)
    {
        size_t size = 64;
        while (size < count * 2 + 2)
            size *= 2;
        if (size > slots.size())
            rehash (size);
    }

    // Brings the ID's first slot towards the cache, for a look-up a little later.
    void prefetch (const juce::Uuid& id) const noexcept
    {
        if (! slots.empty())
            __builtin_prefetch (&slots[Key (id).hash() & (slots.size() - 1)]);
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

    void grow() { rehash (std::max<size_t> (64, slots.size() * 2)); }

    void rehash (size_t size)
    {
        std::vector<Slot> old (size);
        old.swap (slots);
        for (auto& slot : old)
            if (! slot.key.isFree())
                slotFor (slot.key) = slot;
    }

    std::vector<Slot> slots;
    size_t used = 0;
};

size_t hashOf (std::string_view bytes) { return std::hash<std::string_view>() (bytes); }

// Every mend a load makes of what it read (an ID given afresh, an entry or item left out, content
// dropped) is logged: a load that logged nothing while it read the file mended nothing.
std::atomic<std::uint64_t> loadNotes { 0 };

void logLoad (const juce::String& message)
{
    loadNotes.fetch_add (1, std::memory_order_relaxed);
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
    IdTable<CPKItemData*> masters;
    IdSet nodeIds;
    CPKLibraryManager* manager = nullptr;
    // An item of an older data version was converted: the tree is no longer what the file holds.
    bool upgraded = false;

    // A user library's entry as the program writes it, `<Item ID=".." OriginalID=".." Order=".."/>`,
    // kept as its two IDs. A library of many lists holds a few of these for every song; built as
    // elements, each cost an element, three attribute nodes and three strings only to be read once.
    struct Reference
    {
        int position = 0; // among the library element's children
        juce::Uuid id = juce::Uuid::null(), original = juce::Uuid::null(); // (juce::Uuid() would make a random one)
        bool originalWasId = false;
    };

    // Takes such entries from the reader while it reads the document.
    struct ReferenceTaker final : plektra::platform::xml::EmptyElementTaker
    {
        std::unordered_map<const juce::XmlElement*, std::vector<Reference>> byLibrary;
        const juce::XmlElement* lastParent = nullptr;
        std::vector<Reference>* lastList = nullptr; // null: the last parent's entries are not taken

        bool take (const juce::XmlElement& parent, int position, std::string_view tag, const Attribute* attributes,
                   size_t count) override
        {
            if (tag != "Item")
                return false;
            if (&parent != lastParent)
            {
                lastParent = &parent;
                // Only the entries of user libraries wait for their masters; the rest are items.
                const bool references = parent.hasTagName ("Library") && CPKXml::getString (parent, "MasterLibrary").isEmpty()
                                        && CPKXml::getString (parent, "Place") != "Online";
                lastList = references ? &byLibrary[&parent] : nullptr;
            }
            if (lastList == nullptr)
                return false;
            std::string_view idText, originalText;
            for (size_t i = 0; i < count; ++i)
            {
                const auto& a = attributes[i];
                if (a.name == "ID")
                    idText = a.value;
                else if (a.name == "OriginalID")
                    originalText = a.value;
                else if (a.name != "Order") // the position in the list is the order
                    return false;            // anything more is read as an element
            }
            Reference r;
            r.position = position;
            // IDs that need mending (none, not valid, zero) go the element's way, which says so.
            if (! readId (idText, r.id) || ! readId (originalText, r.original))
                return false;
            r.originalWasId = idText == originalText;
            lastList->push_back (r);
            return true;
        }

        // 32 hexadecimal digits, as CPKLibData::readIdText reads them, without a string made of them.
        // By table: the digits of random IDs defeat a branch per character.
        static bool readId (std::string_view text, juce::Uuid& id) noexcept
        {
            static const auto digits = []
            {
                std::array<juce::uint8, 256> value {};
                value.fill (16);
                for (int c = 0; c < 10; ++c)
                    value[static_cast<size_t> ('0' + c)] = static_cast<juce::uint8> (c);
                for (int c = 0; c < 6; ++c)
                    value[static_cast<size_t> ('a' + c)] = value[static_cast<size_t> ('A' + c)] = static_cast<juce::uint8> (10 + c);
                return value;
            }();
            if (text.size() != 32)
                return false;
            const auto* t = reinterpret_cast<const unsigned char*> (text.data());
            juce::uint8 bytes[16];
            unsigned bad = 0;
            for (size_t i = 0; i < 16; ++i)
            {
                const unsigned hi = digits[t[2 * i]], lo = digits[t[2 * i + 1]];
                bad |= (hi | lo) & 16u;
                bytes[i] = static_cast<juce::uint8> (hi << 4 | (lo & 15u));
            }
            if (bad != 0)
                return false;
            id = juce::Uuid (bytes);
            return ! id.isNull();
        }

        void clear()
        {
            byLibrary.clear();
            lastParent = nullptr;
            lastList = nullptr;
        }
    };
    ReferenceTaker taker;

    // A user library's entries in the document's order, each an element or a taken reference.
    struct Pending
    {
        CPKLibData* library;
        std::unique_ptr<juce::XmlElement> element;
        Reference reference;
    };
    std::vector<Pending> pending;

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
        upgraded = CPKLibData::upgradeItemType (item.get()) || upgraded;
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
            auto* item = static_cast<CPKItemData*> (node);
            masters.insert (node->id, item);
            if (! node->originalId.isNull() && node->originalId != node->id)
                masters.insert (node->originalId, item);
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
            if (! master && ! online)
            {
                takePending (*child, node);
                continue;
            }
            if (master)
            {
                buildMasters (*child, node);
                continue;
            }
            IdSet ids;
            while (auto item = takeFirstChild (*child))
                if (item->hasTagName ("Item"))
                    buildItem (std::move (item), node, ids, false);
        }
    }

    // A master library's items: what buildItem does to each, with the part that looks at one item
    // alone done for a large library's songs in pieces side by side (a song's attributes and its
    // node), and the rest (its ID checked against the others, its place) in the document's order.
    void buildMasters (juce::XmlElement& element, CPKLibData* library)
    {
        std::vector<std::unique_ptr<juce::XmlElement>> items;
        while (auto item = takeFirstChild (element))
            if (item->hasTagName ("Item"))
                items.push_back (std::move (item));
        IdSet ids;
        ids.reserve (items.size());
        masters.reserve (masters.size() + items.size());

        std::vector<CPKItemData*> prepared (items.size(), nullptr);
        constexpr size_t perThread = 20000;
        const size_t threads = std::clamp<size_t> (items.size() / perThread, 1, std::min (4, plektra::platform::processes::processorCount()));
        if (threads > 1)
        {
            auto preparePiece = [&] (size_t k)
            {
                for (size_t i = items.size() * k / threads, to = items.size() * (k + 1) / threads; i < to; ++i)
                    prepared[i] = prepareSong (items[i]);
            };
            plektra::platform::processes::sideBySide (threads, preparePiece);
        }

        for (size_t i = 0; i < items.size(); ++i)
        {
            auto* node = prepared[i];
            if (node == nullptr)
            {
                buildItem (std::move (items[i]), library, ids, true);
                continue;
            }
            if (! ids.insert (node->id).second)
            {
                // An ID used twice is mended as buildItem mends it: on the element, then the node.
                node->id = checkedId (*node->xml, ids, "item");
                node->originalId = CPKLibData::idFromText (CPKXml::getString (*node->xml, "OriginalID"));
            }
            appendChild (library, node);
            masters.insert (node->id, node);
            if (! node->originalId.isNull() && node->originalId != node->id)
                masters.insert (node->originalId, node);
        }
    }

    // What buildItem does to a song before its ID is checked against the others, and its node; null
    // (the element untouched) for anything else and for a song whose ID needs mending, which buildItem
    // then takes as it is.
    static CPKItemData* prepareSong (std::unique_ptr<juce::XmlElement>& item)
    {
        auto& e = *item;
        const auto type = CPKXml::getString (e, "Type");
        if (type != "Music") // other types may be upgraded, which is left to the one thread
            return nullptr;
        const auto text = CPKXml::getString (e, "ID");
        juce::Uuid id = juce::Uuid::null();
        if (! CPKLibData::readIdText (text, id) || id.isNull())
            return nullptr;
        const int original = CPKXml::findAttribute (e, "OriginalID");
        if (original >= 0 && ! isIdText (e.getAttributeValue (original)))
            return nullptr;
        CPKXml::removeAttribute (e, "Order"); // the position in the list is the order
        if (original < 0)
            CPKXml::setString (e, "OriginalID", text);
        return new CPKSongData (std::move (item));
    }

    // The library's elements and the references taken from it, in the document's order.
    void takePending (juce::XmlElement& element, CPKLibData* library)
    {
        std::vector<Reference> references;
        if (auto it = taker.byLibrary.find (&element); it != taker.byLibrary.end())
        {
            references = std::move (it->second);
            taker.byLibrary.erase (it);
        }
        auto next = references.begin();
        for (int position = 0;; ++position)
        {
            if (next != references.end() && next->position == position)
            {
                pending.push_back ({ library, nullptr, *next++ });
                continue;
            }
            auto item = takeFirstChild (element);
            if (item == nullptr)
                break;
            if (item->hasTagName ("Item"))
                pending.push_back ({ library, std::move (item), {} });
        }
        // Positions are the reader's count of the same children: none is left over.
        jassert (next == references.end());
        for (; next != references.end(); ++next)
            pending.push_back ({ library, nullptr, *next });
    }

    // A taken reference's ID checked as checkedId checks an element's: a repeat gets a fresh one.
    juce::Uuid checkedReferenceId (Reference& r, IdSet& taken)
    {
        if (taken.insert (r.id).second)
            return r.id;
        const auto fresh = CPKLibData::newId();
        logLoad ("entry ID \"" + r.id.toString() + "\" is used twice: given " + fresh.toString());
        if (r.originalWasId)
            r.original = fresh;
        r.id = fresh;
        taken.insert (fresh);
        return fresh;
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
        for (auto at = pending.begin(); at != pending.end(); ++at)
        {
            auto& [library, element, reference] = *at;
            // A library's entries come one after another.
            if (library != lastLibrary)
            {
                lastLibrary = library;
                lastIds = &idsByLibrary[library];
                const auto* ofThisLibrary = library;
                lastIds->reserve (static_cast<size_t> (
                    std::find_if (at, pending.end(), [ofThisLibrary] (const Pending& p) { return p.library != ofThisLibrary; }) - at));
            }
            auto& ids = *lastIds;
            // Songs and their tables lie all over the memory: the look-ups of the entries a few
            // places ahead are started early so that their misses overlap.
            if (auto further = at + 8; further < pending.end() && further->element == nullptr)
            {
                masters.prefetch (further->reference.original);
                if (further->library == library)
                    ids.prefetch (further->reference.id);
            }
            if (auto near = at + 4; near < pending.end() && near->element == nullptr)
                if (auto* found = masters.find (near->reference.original))
                {
                    __builtin_prefetch (*found);
                    __builtin_prefetch (reinterpret_cast<const char*> (*found) + 64);
                }
            if (element == nullptr)
            {
                // A taken reference has no data to make a master of.
                const auto id = checkedReferenceId (reference, ids);
                auto* found = masters.find (reference.original);
                if (found == nullptr)
                {
                    logLoad ("the entry " + id.toString() + " refers to no item and was left out");
                    continue;
                }
                if (auto* ref = CPKLibData::createReference (*found, id))
                    appendChild (library, ref);
                continue;
            }
            auto& e = *element;
            const juce::Uuid id = checkedId (e, ids, "entry");
            const auto originalText = CPKXml::getString (e, "OriginalID");
            juce::Uuid original = id;
            CPKLibData::readIdText (originalText, original);
            CPKItemData* master = nullptr;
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
                    master = static_cast<CPKItemData*> (buildItem (std::move (element), masterLibrary, known->second, true));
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

std::unique_ptr<juce::XmlElement> CPKLibraryManager::tryLoad (const juce::File& file, LoadState& state)
{
    // Through the checked reader: JUCE's own parser reads past its buffer on broken UTF-8 and
    // recurses once per nesting level.
    juce::String why, dropped;
    state.taker.clear();
    auto document = plektra::platform::xml::parseFile (file, &why, &CPKXml::storedFileBounds(), &dropped, &state.taker);
    if (dropped.isNotEmpty())
        logLoad ("the file " + file.getFullPathName() + " had more than a library keeps: dropped " + dropped);
    if (document != nullptr && librariesOf (*document) == nullptr)
    {
        why = "the file is no library (its root element is <" + document->getTagName().substring (0, 40) + ">)";
        document.reset();
    }
    if (document != nullptr)
        return document;
    state.taker.clear();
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
    bool loadedLibraryFile = false; // Libraries.xml itself, not the second file or a copy
    LoadState state;
    state.manager = this;

    // Saves killed before their rename leave their temporary files behind; each later save makes
    // another, so they are cleared here once the file they were for has been written again.
    for (const auto& name : plektra::platform::safefile::removeLeftovers (folder))
        logLoad ("removed " + name + ", left by a save that did not finish");

    // The newest copy of those kept (beside the library file, or in a fallback folder when the
    // settings folder took none) stands for the last run's tree, unless the library file is newer.
    loadedCopy = juce::File();
    loadedNotes = {};
    juce::File autosave;
    for (const auto& place : getCopyPlaces())
        if (place.existsAsFile() && (autosave == juce::File() || place.getLastModificationTime() > autosave.getLastModificationTime()))
            autosave = place;
    if (autosave != juce::File())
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
            loaded = tryLoad (autosave, state);
            copyDamaged = loaded == nullptr;
            if (loaded != nullptr)
            {
                result = loadedFromAutosaveCopy;
                loadedCopy = autosave;
                // A quit that could not write the library file said so in the copy it kept.
                loadedNotes.keptFor = CPKXml::getString (*loaded, "KeptFor");
                loadedNotes.keptBecause = CPKXml::getString (*loaded, "KeptBecause");
                loadedNotes.keptErrorNumber = CPKXml::getInt (*loaded, "KeptErrorNumber");
                if (loadedNotes.keptFor.isNotEmpty())
                    result = loadedFromKeptCopy;
            }
        }
    }
    const auto notesBeforeFile = loadNotes.load();
    for (bool second : { false, true })
    {
        if (loaded != nullptr)
            break;
        const auto file = getLibraryFilePath (second);
        if (! file.existsAsFile())
            continue;
        loaded = tryLoad (file, state);
        damaged = damaged || loaded == nullptr;
        loadedLibraryFile = loaded != nullptr && ! second;
    }
    // A damaged file costs the user data, even when an older file could stand in for it; a damaged
    // copy with a good library file behind it costs only what the copy held beyond that file.
    if (result != loadedFromAutosaveCopy && result != loadedFromKeptCopy && (damaged || (copyDamaged && loaded == nullptr)))
        result = damagedFileReplacedByTemplate;
    else if (copyDamaged)
        result = damagedAutosaveCopyKeptAside;

    const bool fromFile = loaded != nullptr;
    // Loaded from the library file itself, the tree is what the file holds until it changes.
    const bool fromLibraryFile = loadedLibraryFile && result == loadedNormally;
    if (loaded == nullptr)
    {
        state.taker.clear();
        loaded = loadLibraryTemplate();
    }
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
    const auto changesBeforeTree = treeChanges.load();
    buildTreeFrom (*librariesOf (*loaded), state);
    loaded.reset();
    completeLibraryTree (fromFile);
    rebuildSearchIndex();
    // The tree is what the file holds when the load read it as it was: nothing logged as mended, no
    // item converted, no built-in node made again, and a file of this very version (an older one
    // gets presets, mended texts and this version's stamp, a newer one this version's stamp).
    const bool asInFile = fromLibraryFile && loadNotes.load() == notesBeforeFile && ! state.upgraded
                          && treeChanges.load() == changesBeforeTree && dataVersion.isNotEmpty()
                          && compareVersions (dataVersion, getVersionString (true)) == 0;
    loadedAtChange = asInFile ? treeChanges.load() : notAsLoaded;

    juce::Uuid selected (allEffectProgramsId);
    if (auto* store = getSettingsStore())
    {
        const auto stored = store->getSelectedLibrary();
        if (isIdText (stored) && findNode (juce::Uuid (stored), nullptr, true) != nullptr)
            selected = juce::Uuid (stored);
    }
    setSelectedLibrary (findNode (selected, nullptr, true), true);
    // What this run's saves and the quit compare with once the tree has changed or the load changed
    // it: the bytes the file holds, which are this tree's as this run writes it unless an earlier
    // build wrote them.
    writtenHash = 0;
    size_t fileBytes = 0;
    if (fromLibraryFile)
    {
        juce::MemoryBlock held;
        if (getLibraryFilePath (false).loadFileAsData (held))
            writtenHash = hashOf (std::string_view (static_cast<const char*> (held.getData()), held.getSize()));
        fileBytes = held.getSize();
    }
    // The first save's memory is made ready on a thread of its own: fresh, each of its pages cost
    // the system a fault while the save held the window.
    lastTextBytes = std::max (lastTextBytes, fileBytes);
    if (! spareWarmer.joinable() && lastTextBytes > (size_t (1) << 20))
        spareWarmer = std::thread ([this, bytes = lastTextBytes + lastTextBytes / 16 + 4096] {
            std::string text;
            text.resize (bytes);
            recycleText (std::move (text));
        });
    return result;
}

void CPKLibraryManager::buildTreeFrom (juce::XmlElement& libraries, LoadState& state)
{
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

std::string CPKLibraryManager::writeLibraryText (const plektra::librarywriter::DocumentNotes& notes)
{
    CMBXScopedLock itemGuard (itemLock);
    CMBXScopedLock guard (treeLock);
    std::string out;
    if (root == nullptr)
        return out;
    // The memory of a document written before: fresh memory of 100 MB cost the system a fault per
    // page, more than a third of the whole write. Else room for what the last document took and a
    // little more: grown by doubling, such a document was copied some ten times on the way.
    {
        std::lock_guard<std::mutex> guard (spareLock);
        out.swap (spareText);
    }
    out.clear();
    out.reserve (lastTextBytes + lastTextBytes / 16 + 4096);
    auto withVersion = notes;
    withVersion.version = getVersionString (true);
    plektra::librarywriter::appendDocument (out, *root, withVersion);
    lastTextBytes = out.size();
    return out;
}

namespace
{
// A library file the user made read-only is theirs to keep as it is: the atomic rename would replace
// it all the same (a rename asks only the folder). The errno of the refusal, 0 when it may be replaced.
int refusalToReplace (const juce::File& file)
{
    if (! file.existsAsFile())
        return 0;
    return ::access (file.getFullPathName().toRawUTF8(), W_OK) == 0 ? 0 : errno;
}

// The copy's write: a temporary file renamed over the copy, not flushed. Once the bytes are written
// they are the system's, which a kill of the program cannot take back; the flush, the part that
// waits for the disk, is the library file's own write, later and elsewhere.
bool writeUnflushed (const juce::File& target, const std::string& bytes, juce::String& detail, int& errorNumber)
{
    auto fail = [&] (const char* what, const std::string& temporary) {
        errorNumber = errno;
        detail = juce::String (what) + ": " + juce::String (std::strerror (errorNumber));
        if (! temporary.empty())
            ::unlink (temporary.c_str());
        return false;
    };
    // The name removeLeftovers knows, so that a kill during the write leaves nothing for good.
    std::string temporary = (target.getFullPathName() + ".tmp-XXXXXX").toStdString();
    const int fd = ::mkstemp (temporary.data());
    if (fd < 0)
        return fail ("cannot create a temporary file", {});
    ::fchmod (fd, 0644);
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0)
    {
        const auto n = ::write (fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = EIO;
            const int saved = errno;
            ::close (fd);
            errno = saved;
            return fail ("cannot write the temporary file", temporary);
        }
        at += n;
        left -= static_cast<size_t> (n);
    }
    if (::close (fd) != 0)
        return fail ("cannot close the temporary file", temporary);
    if (::rename (temporary.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        return fail ("cannot rename the temporary file", temporary);
    return true;
}

} // namespace

juce::Array<juce::File> CPKLibraryManager::userFallbackFolders()
{
    namespace folders = plektra::platform::folders;
    juce::Array<juce::File> places;
    // The XDG state folder (which the folders of the platform do not name), moved under PLEKTRA_HOME
    // as every other folder of the program is; then the user's cache folder.
    juce::File state;
    if (const auto home = folders::plektraHome(); ! home.empty())
        state = juce::File (juce::String::fromUTF8 (home.c_str())).getChildFile ("state");
    else if (const char* set = std::getenv ("XDG_STATE_HOME"); set != nullptr && set[0] == '/')
        state = juce::File (juce::String::fromUTF8 (set)); // only a full path counts, as the XDG rules ask
    else
        state = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/state");
    places.add (state.getChildFile ("Plektra"));
    if (const auto cache = folders::pathOf (folders::Kind::userCache); cache != juce::File())
        places.add (cache.getChildFile ("Plektra"));
    return places;
}

juce::Array<juce::File> CPKLibraryManager::getCopyPlaces() const
{
    juce::Array<juce::File> places { getAutosaveFile() };
    for (const auto& f : fallbackFolders)
        places.addIfNotAlreadyThere (f.getChildFile (".Libraries.xml"));
    return places;
}

bool CPKLibraryManager::isCopyPlace (const juce::File& file) const
{
    return getCopyPlaces().contains (file) || file == getAutosaveFilePath();
}

bool CPKLibraryManager::writeBytes (const juce::File& file, const std::string& bytes, bool flushed, SaveFailure& failure)
{
    failure.detail.clear();
    failure.errorNumber = 0;
    if (fileWriter)
        return fileWriter (file, juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size())), &failure.detail,
                           &failure.errorNumber);
    if (! flushed)
        return writeUnflushed (file, bytes, failure.detail, failure.errorNumber);
    return plektra::platform::safefile::writeAtomically (file, bytes.data(), bytes.size(), 0644, &failure.detail,
                                                         &failure.errorNumber);
}

bool CPKLibraryManager::writeCopy (const std::string& bytes, std::uint64_t generationOfBytes, juce::File& where,
                                   SaveFailure& failure)
{
    std::lock_guard<std::mutex> guard (copyLock);
    where = juce::File();
    SaveFailure first;
    for (const auto& place : getCopyPlaces())
    {
        SaveFailure attempt;
        const bool made = place.getParentDirectory().isDirectory() || place.getParentDirectory().createDirectory();
        if (made && writeBytes (place, bytes, false, attempt))
        {
            where = place;
            copyGeneration = generationOfBytes;
            newestCopy = place;
            // The next start takes the newest copy; older ones elsewhere only confuse who looks.
            for (const auto& other : getCopyPlaces())
                if (other != place)
                    other.deleteFile();
            return true;
        }
        if (! made)
        {
            attempt.errorNumber = EACCES;
            attempt.detail = "cannot make the folder " + place.getParentDirectory().getFullPathName();
        }
        logLoad ("cannot keep a copy in " + place.getFullPathName() + ": " + attempt.detail);
        if (first.detail.isEmpty())
            first = attempt;
    }
    failure.errorNumber = first.errorNumber;
    failure.detail = first.detail;
    return false;
}

bool CPKLibraryManager::writeLibraryFile (const std::string& bytes, std::uint64_t generationOfBytes, SaveFailure& failure)
{
    const auto file = getLibraryFilePath (false);
    failure = {};
    failure.file = file;
    if (bytes.empty())
    {
        failure.detail = "there is no library to write";
        return false;
    }
    if (const int refused = refusalToReplace (file); refused != 0)
    {
        failure.errorNumber = refused;
        failure.detail = "the file is not writable: " + juce::String (std::strerror (refused));
        return false;
    }
    if (! writeBytes (file, bytes, true, failure))
        return false;
    loadedAtChange = notAsLoaded;
    writtenHash = hashOf (bytes);
    std::lock_guard<std::mutex> guard (copyLock);
    if (copyGeneration <= generationOfBytes)
    {
        // The file holds all the copies held: they go, wherever they were kept.
        for (const auto& place : getCopyPlaces())
            place.deleteFile();
        copyGeneration = 0;
        newestCopy = juce::File();
        keptNotes = {};
    }
    else if (newestCopy.existsAsFile())
    {
        // A later change's copy was written while this write ran: it must stay newer than the file,
        // or the next start would take it for a copy the file has overtaken.
        newestCopy.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (1));
    }
    return true;
}

bool CPKLibraryManager::tellIfFailed (const juce::File& file, bool written, const SaveFailure& failure)
{
    // Writes that fail in a row fail for one cause (a read-only file, a full disk): the user hears
    // of the first; the rest are logged, and the quit says it once more while the file lacks them.
    const bool tell = noteWrite (file, written);
    if (written)
        return true;
    logLoad ("cannot save to " + file.getFullPathName() + ": " + failure.detail + " (the old file is unchanged)");
    SaveFailureTeller teller;
    {
        std::lock_guard<std::mutex> guard (saveLock);
        teller = saveFailureTeller;
    }
    if (tell && teller)
        teller (failure);
    return false;
}

bool CPKLibraryManager::saveUserChange()
{
    // A change saved may have been made without telling the listeners: from here on only the hash
    // of what was written says the file holds the tree.
    loadedAtChange = notAsLoaded;
    callListeners ([this] (CPKLibraryListener& l) { l.libraryWillBeSaved (this); });
    const auto file = getLibraryFilePath (false);
    auto bytes = std::make_shared<std::string> (writeLibraryText (keptNotesNow()));
    SaveFailure failure;
    failure.file = file;
    if (bytes->empty())
    {
        failure.detail = "there is no library to write";
        return tellIfFailed (file, false, failure);
    }
    // The copy first, on this thread: once it is written a kill finds the change at the next start.
    const auto generationOfBytes = ++generation;
    juce::File kept;
    const bool inCopy = writeCopy (*bytes, generationOfBytes, kept, failure);
    if (! inCopy)
        tellIfFailed (file, false, failure);
    // The file itself, flushed and renamed, on the queue's thread.
    if (saveQueue == nullptr)
        saveQueue = std::make_unique<CPKLibrarySaveQueue> ([this] (const CPKLibrarySaveQueue::Job& job) {
            SaveFailure f;
            const auto promoted = promoteCopy (*job.bytes, job.generation, f);
            if (promoted == Promotion::superseded)
                return; // a later change's copy took its place, and its own job comes next
            const bool written = promoted == Promotion::done
                                 || (promoted == Promotion::notTried && writeLibraryFile (*job.bytes, job.generation, f));
            if (job.bytes.use_count() == 1)
                recycleText (std::move (*job.bytes));
            tellIfFailed (f.file, written, f);
        });
    saveQueue->post ({ bytes, generationOfBytes });
    return inCopy;
}

CPKLibraryManager::Promotion CPKLibraryManager::promoteCopy (const std::string& bytes, std::uint64_t generationOfBytes,
                                                             SaveFailure& failure)
{
    // The copy beside the library file already holds these bytes: flushed and renamed, it becomes
    // the library file, and nothing is written twice. A copy elsewhere, or one that carries the
    // quit's note, is left where it is, and the file is written from the bytes.
    const auto copy = getAutosaveFile();
    const auto file = getLibraryFilePath (false);
    failure = {};
    failure.file = file;
    int fd = -1;
    {
        std::lock_guard<std::mutex> guard (copyLock);
        if (fileWriter || copyGeneration != generationOfBytes || newestCopy != copy || keptNotes.keptFor.isNotEmpty())
            return Promotion::notTried;
        fd = ::open (copy.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Promotion::notTried;
    }
    auto fail = [&] (int number, const juce::String& what) {
        failure.errorNumber = number;
        failure.detail = what + ": " + juce::String (std::strerror (number));
        if (fd >= 0)
            ::close (fd);
        return Promotion::failed;
    };
    if (const int refused = refusalToReplace (file); refused != 0)
        return fail (refused, "the file is not writable");
    // An existing file keeps its own permissions, as a write through the temporary file keeps them.
    struct stat existing {};
    if (::stat (file.getFullPathName().toRawUTF8(), &existing) == 0)
        ::fchmod (fd, existing.st_mode & 07777);
    if (::fsync (fd) != 0)
        return fail (errno, "cannot flush the file to disk");
    ::close (fd);
    fd = -1;
    {
        std::lock_guard<std::mutex> guard (copyLock);
        if (copyGeneration != generationOfBytes || newestCopy != copy)
            return Promotion::superseded;
        if (::rename (copy.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
            return fail (errno, "cannot rename the copy onto the file");
        for (const auto& place : getCopyPlaces())
            if (place != copy)
                place.deleteFile();
        copyGeneration = 0;
        newestCopy = juce::File();
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
    {
        ::fsync (dir);
        ::close (dir);
    }
    loadedAtChange = notAsLoaded;
    writtenHash = hashOf (bytes);
    return Promotion::done;
}

void CPKLibraryManager::recycleText (std::string&& text)
{
    std::lock_guard<std::mutex> guard (spareLock);
    if (text.capacity() > spareText.capacity())
        spareText = std::move (text);
}

void CPKLibraryManager::waitForWrites()
{
    if (saveQueue != nullptr)
        saveQueue->waitUntilIdle();
}

plektra::librarywriter::DocumentNotes CPKLibraryManager::keptNotesNow()
{
    std::lock_guard<std::mutex> guard (copyLock);
    return keptNotes;
}

bool CPKLibraryManager::noteWrite (const juce::File& file, bool written)
{
    std::lock_guard<std::mutex> guard (saveLock);
    if (written)
    {
        // The library file holds the whole tree: nothing is left unsaved once it is written.
        if (file == getLibraryFilePath (false))
            unwrittenFiles.clear();
        else
            unwrittenFiles.removeAllInstancesOf (file);
        return false;
    }
    const bool first = unwrittenFiles.isEmpty();
    unwrittenFiles.addIfNotAlreadyThere (file);
    return first;
}

bool CPKLibraryManager::libraryFileHolds (const std::string& bytes) const
{
    if (isUnsaved())
        return false;
    const auto asLoaded = loadedAtChange.load();
    if (asLoaded != notAsLoaded && asLoaded == treeChanges.load())
        return true;
    return writtenHash.load() != 0 && writtenHash.load() == hashOf (bytes);
}

bool CPKLibraryManager::saveToFile (const juce::File& file)
{
    callListeners ([this] (CPKLibraryListener& l) { l.libraryWillBeSaved (this); });
    SaveFailure failure;
    failure.file = file;
    bool written = false;
    if (isCopyPlace (file))
    {
        auto bytes = writeLibraryText (keptNotesNow());
        juce::File kept;
        written = ! bytes.empty() && writeCopy (bytes, ++generation, kept, failure);
        recycleText (std::move (bytes));
        if (written)
            return tellIfFailed (file, true, failure);
        if (bytes.empty())
            failure.detail = "there is no library to write";
        return tellIfFailed (file, false, failure);
    }
    if (file == getLibraryFilePath (false))
    {
        // An older tree still on its way to the file must not land after this one.
        waitForWrites();
        auto bytes = writeLibraryText();
        written = libraryFileHolds (bytes) || writeLibraryFile (bytes, ++generation, failure);
        recycleText (std::move (bytes));
        return tellIfFailed (file, written, failure);
    }
    auto bytes = writeLibraryText();
    if (bytes.empty())
        failure.detail = "there is no library to write";
    else if (const int refused = refusalToReplace (file); refused != 0)
    {
        failure.errorNumber = refused;
        failure.detail = "the file is not writable: " + juce::String (std::strerror (refused));
    }
    else
        written = writeBytes (file, bytes, true, failure);
    recycleText (std::move (bytes));
    return tellIfFailed (file, written, failure);
}

void CPKLibraryManager::setSaveFailureTeller (SaveFailureTeller teller)
{
    std::lock_guard<std::mutex> guard (saveLock);
    saveFailureTeller = std::move (teller);
}

bool CPKLibraryManager::isUnsaved() const
{
    std::lock_guard<std::mutex> guard (saveLock);
    return unwrittenFiles.contains (getLibraryFilePath (false));
}

bool CPKLibraryManager::saveBeforeQuit()
{
    const auto file = getLibraryFilePath (false);
    SaveFailureTeller teller;
    {
        std::lock_guard<std::mutex> guard (saveLock);
        // A quit asked again while the box of the first one is open waits for that one.
        if (quitCheckRunning)
            return ! unwrittenFiles.contains (file);
        quitCheckRunning = true;
        teller = saveFailureTeller;
    }
    // Whatever this run changed and the file lacks, saved by a command or not, is written now,
    // while a box can still say it failed: after the quit none can.
    callListeners ([this] (CPKLibraryListener& l) { l.libraryWillBeSaved (this); });
    waitForWrites();
    const auto bytes = writeLibraryText();
    SaveFailure failure;
    bool written = libraryFileHolds (bytes);
    if (! written)
    {
        written = writeLibraryFile (bytes, ++generation, failure);
        noteWrite (file, written);
    }
    if (! written)
    {
        logLoad ("cannot save to " + file.getFullPathName() + " as the program quits: " + failure.detail);
        // The copy says why it was kept, so that the next start can tell the user what happened.
        {
            std::lock_guard<std::mutex> guard (copyLock);
            keptNotes.keptFor = file.getFullPathName();
            keptNotes.keptBecause = failure.detail;
            keptNotes.keptErrorNumber = failure.errorNumber;
        }
        const auto copyBytes = writeLibraryText (keptNotesNow());
        SaveFailure ignored;
        juce::File kept;
        const bool copied = writeCopy (copyBytes, ++generation, kept, ignored);
        if (copied)
            noteWrite (kept, true);
        failure.atQuit = true;
        failure.keptIn = copied ? kept : juce::File();
        if (teller)
            teller (failure);
    }
    std::lock_guard<std::mutex> guard (saveLock);
    quitCheckRunning = false;
    return written;
}
