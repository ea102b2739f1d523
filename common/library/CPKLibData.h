#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CPKItemData;

// A node of the library tree: the root, a folder, a library, an item or a reference to an item.
// A node built from an XML element owns a deep copy of it; a reference (an object of exactly
// CPKItemData) owns none and reaches its master's element through getXml. Nodes live by an
// intrusive count: a list's child entries and a reference's link to its master hold one count each,
// parent links and a master's list of references hold none.
class CPKLibData
{
public:
    virtual ~CPKLibData();

    CPKLibData (const CPKLibData&) = delete;
    CPKLibData& operator= (const CPKLibData&) = delete;

    // [any] The node's own element, else its owner's; null for a node with neither.
    juce::XmlElement* getXml() const noexcept
    {
        if (xml != nullptr)
            return xml.get();
        return owner != nullptr ? owner->getXml() : nullptr;
    }

    // [any] The owner when set (the master a reference stands for), else the node itself.
    CPKLibData* getMaster() noexcept { return owner != nullptr ? owner : this; }
    const CPKLibData* getMaster() const noexcept { return owner != nullptr ? owner : this; }

    // [any] Counts are taken and given back from several threads (library manager, effect engine,
    // player), so they are atomic; the destruction still runs under the releasing holder's lock.
    void retain() noexcept { refCount.fetch_add (1, std::memory_order_relaxed); }
    void release() noexcept
    {
        if (refCount.fetch_sub (1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t getRefCount() const noexcept { return refCount.load (std::memory_order_relaxed); }
    // How many nodes exist in the process (tests check that a tree is freed whole).
    static int64_t getLiveNodeCount() noexcept { return liveNodes.load (std::memory_order_relaxed); }

    // OriginalID when not zero, else the owner's ID, else the node's own ID.
    juce::Uuid getEffectiveOriginalId() const noexcept;

    // Cell text of a list column (ID, OriginalID, Time, track and disc counts, else the attribute).
    juce::String getDisplayText (const juce::String& attributeName) const;

    // Replaces the contents of the node's element (its master's for a reference) by a deep copy of
    // `source` in place, so the element pointer that getXml gave out earlier stays valid and shows
    // the new data. Pointers to the old element's children are invalid afterwards.
    void replaceElementContents (const juce::XmlElement& source);

    // Factory: "Libraries", "Folder", "Library" -> CPKListData; "Item" by Type ("Music",
    // "Effect"/"EffectEx", "Sieve"/"Sieve_200", legacy "Chaff" and "CHAFF" rewritten to "Sieve");
    // null for anything else. Tag and Type compared exactly. The node has count 1.
    static CPKLibData* createFromXml (juce::XmlElement* element);
    // The same, the node taking the element itself rather than a copy (a loaded file's elements
    // become the tree's). The element is deleted when the factory makes no node for it.
    static CPKLibData* createFromXml (std::unique_ptr<juce::XmlElement> element);
    // An independent copy of the item's XML under `id` (a fresh ID when zero); null when the factory
    // makes no node for it.
    static CPKLibData* duplicateItem (CPKLibData* item, const juce::Uuid& id);
    // A reference (exactly CPKItemData) to the item's master under `id` (a fresh ID when zero);
    // null when the item is not a CPKItemData.
    static CPKLibData* createReference (CPKLibData* item, const juce::Uuid& id);
    // The same for a node known to be an item, without the type check.
    static CPKLibData* createReference (CPKItemData* item, const juce::Uuid& id);

    // Whether an item can be used: null gives false; guitar programs ask isProgramTypeSupported.
    static bool isItemSupported (CPKLibData* item);
    // In-place upgrade of one item element before a node is built from it; true when it changed it.
    static bool upgradeItemType (juce::XmlElement* item);

    // Guitar-program converter (older data versions to the current form) and its module steps; true
    // when the program was of an older data version and converted.
    static bool upgradeGuitarProgram (juce::XmlElement* item);
    static void upgradePedalModule (juce::XmlElement* pedal, int slot, juce::XmlElement* expPedal);
    static void upgradeModulationModule (juce::XmlElement* module, juce::XmlElement* expPedal);
    static void upgradeDelayModule (juce::XmlElement* module, juce::XmlElement* expPedal);
    static void upgradeReverbModule (juce::XmlElement* module, juce::XmlElement* expPedal);
    static void upgradeAmpModule (juce::XmlElement* module, juce::XmlElement* expPedal);
    // The data version number of a PlektraVersion text (d0 << 24 | d2 << 16 | d4 << 8).
    static int32_t dataVersionOf (const juce::String& plektraVersion) noexcept;

    // The zero ID ("00000000000000000000000000000000").
    static juce::Uuid zeroId() noexcept { return juce::Uuid::null(); }
    // 16 bytes compared as unsigned values, the first difference deciding.
    static int compareIds (const juce::Uuid& a, const juce::Uuid& b) noexcept;
    // A fresh ID from the GUID manager.
    static juce::Uuid newId();
    // What juce::Uuid makes of the text; 32 hexadecimal digits (every ID the program writes) are
    // read straight into the 16 bytes.
    static juce::Uuid idFromText (const juce::String& text);
    // 32 hexadecimal digits, nothing else.
    static bool isIdText (const juce::String& text) noexcept;
    // The ID of a text of 32 hexadecimal digits; false (the ID unchanged) for any other text.
    static bool readIdText (const juce::String& text, juce::Uuid& id) noexcept;

    int32_t orderIndex = -1;
    juce::Uuid id = juce::Uuid::null();
    juce::Uuid originalId = juce::Uuid::null();
    std::unique_ptr<juce::XmlElement> xml;
    CPKLibData* owner = nullptr;
    CPKLibData* parent = nullptr;
    std::vector<CPKLibData*> children;
    std::vector<CPKLibData*> references;
    // A master item's place in the library manager's search index (CPKSearchIndex), kept under the
    // manager's tree lock; the index checks that the place is still this node's before using it.
    uint32_t searchSlot = 0xffffffffu;

protected:
    CPKLibData() { liveNodes.fetch_add (1, std::memory_order_relaxed); }
    // Reads ID and OriginalID and keeps a deep copy of the element.
    explicit CPKLibData (const juce::XmlElement* source);
    // Reads ID and OriginalID and keeps the element itself.
    explicit CPKLibData (std::unique_ptr<juce::XmlElement> element);

private:
    std::atomic<int32_t> refCount { 1 };
    inline static std::atomic<int64_t> liveNodes { 0 };
};
