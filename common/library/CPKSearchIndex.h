#pragma once

#include "common/library/CPKSearchWords.h"

#include <cstdint>
#include <string>
#include <vector>

class CPKLibData;

// What a search compares of every item in the library, folded ahead and kept side by side in one
// buffer: a search reads a few bytes per item there instead of walking each item's attribute list.
// An item's place is its slot (CPKLibData::searchSlot); its text is CPKSearchWords::foldItem's.
// The texts hold for the locale they were folded in: a change of locale has each one folded again
// when next asked for. Not locked itself: its owner keeps every call under one lock.
class CPKSearchIndex
{
public:
    static constexpr uint32_t noSlot = 0xffffffffu;

    // The node whose element a node shows: itself, else the master it stands for.
    static CPKLibData& holderOf (CPKLibData& node) noexcept;

    // Folds the item's element (its master's for a reference) again and keeps it as its text;
    // nothing for a node without an element.
    void update (CPKLibData& item);
    // The master item's text goes and its slot is free for another; nothing for a reference.
    void remove (CPKLibData& master);
    // Every text goes (the tree they were of is replaced).
    void clear();
    // Every text goes, and the masters' are folded, as update would fold them one after another
    // (the same slots, in this order), a large list in pieces side by side.
    void rebuild (const std::vector<CPKLibData*>& masters);

    // Notes a change of locale since the last call: the texts folded before are folded again as
    // textOf reaches them. A search calls it before it reads texts.
    void followLocale();
    // The item's (its master's) current text: false when the index holds none for it. A text
    // folded before the locale changed is folded again first.
    bool textOf (CPKLibData& item, const char*& text, size_t& length);
    // The same with the text's pairs of bytes (CPKSearchPairs), kept beside it.
    bool textOf (CPKLibData& item, const char*& text, size_t& length, const CPKSearchPairs*& pairs);

    // What the index tells of each of `count` entries of a list for the words, one verdict an
    // entry: notHeld (no text here: the caller looks at the entry itself), fails or matches, as
    // textOf and CPKSearchWords::matchesFolded would tell them one by one. It reads ahead of the
    // entry it compares, so that the nodes, records and texts a large library leaves all over the
    // heap are on their way while the ones before are compared.
    enum Verdict : uint8_t { notHeld, fails, matches };
    void look (CPKLibData* const* entries, size_t count, const CPKSearchWords& words, Verdict* verdicts);

    // Whether the index holds a text for the item (its master).
    bool holds (CPKLibData& item) const noexcept { return holdsExactly (holderOf (item)); }
    // The bytes the texts and their records take (what the index costs beside the tree).
    size_t bytesUsed() const noexcept;

private:
    struct Record
    {
        const CPKLibData* owner = nullptr;
        uint32_t offset = 0;
        uint32_t length = 0;
        uint32_t generation = 0;
        CPKSearchPairs pairs;
    };
    std::vector<Record> records;
    std::vector<uint32_t> freeSlots;
    std::string text;
    // Bytes of texts replaced or removed, given back by the next compaction.
    size_t unused = 0;
    uint32_t generation = 1;
    CPKSearchFolding folding;

    bool holdsExactly (const CPKLibData& master) const noexcept;
    bool fold (CPKLibData& master, Record& record);
    void compact();
};
