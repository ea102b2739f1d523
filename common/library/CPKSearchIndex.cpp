#include "common/library/CPKSearchIndex.h"

#include "common/library/CPKLibData.h"
#include "platform/Processes.h"

#include <algorithm>

void CPKSearchIndex::followLocale()
{
    if (CPKSearchFolding::currentLocale() == folding.getLocale())
        return;
    folding = CPKSearchFolding();
    ++generation;
}

bool CPKSearchIndex::fold (CPKLibData& master, Record& record)
{
    const auto* element = master.xml.get();
    if (element == nullptr)
        return false;
    const size_t start = text.size();
    CPKSearchWords::foldItem (folding, *element, text);
    // Offsets are 32 bits: a text past them is not kept (a search folds that item itself).
    if (text.size() > 0xffffffffu)
    {
        text.resize (start);
        return false;
    }
    if (record.owner == &master)
        unused += record.length;
    record = { &master, static_cast<uint32_t> (start), static_cast<uint32_t> (text.size() - start), generation,
               CPKSearchPairs::of (text.data() + start, text.size() - start) };
    return true;
}

CPKLibData& CPKSearchIndex::holderOf (CPKLibData& node) noexcept
{
    auto* at = &node;
    while (at->xml == nullptr && at->owner != nullptr)
        at = at->owner;
    return *at;
}

void CPKSearchIndex::update (CPKLibData& item)
{
    followLocale();
    auto& master = holderOf (item);
    if (holdsExactly (master))
    {
        auto& record = records[master.searchSlot];
        if (! fold (master, record))
        {
            remove (master);
            return;
        }
    }
    else
    {
        uint32_t slot = noSlot;
        if (! freeSlots.empty())
        {
            slot = freeSlots.back();
            freeSlots.pop_back();
        }
        else if (records.size() < noSlot)
        {
            slot = static_cast<uint32_t> (records.size());
            records.emplace_back();
        }
        if (slot == noSlot)
            return;
        if (! fold (master, records[slot]))
        {
            records[slot] = {};
            freeSlots.push_back (slot);
            return;
        }
        master.searchSlot = slot;
    }
    if (unused > (1u << 20) && unused > text.size() / 2)
        compact();
}

void CPKSearchIndex::remove (CPKLibData& master)
{
    if (! holdsExactly (master))
        return;
    auto& record = records[master.searchSlot];
    unused += record.length;
    record = {};
    freeSlots.push_back (master.searchSlot);
    master.searchSlot = noSlot;
}

void CPKSearchIndex::clear()
{
    // Nodes that outlive the tree still name their slots: the owner check below turns them away.
    records.clear();
    freeSlots.clear();
    text.clear();
    text.shrink_to_fit();
    unused = 0;
    ++generation;
}

void CPKSearchIndex::rebuild (const std::vector<CPKLibData*>& masters)
{
    clear();
    followLocale();
    // Folding is most of a large library's index: pieces of the list are folded side by side, each
    // into a text of its own, and joined in order.
    constexpr size_t perThread = 25000;
    const size_t threads = std::clamp<size_t> (masters.size() / perThread, 1, std::min (4, plektra::platform::processes::processorCount()));
    struct Piece
    {
        std::string text;
        std::vector<size_t> ends; // where each master's text ends, or npos for one without an element
        std::vector<CPKSearchPairs> pairs; // of each text, in order
    };
    std::vector<Piece> pieces (threads);
    auto foldPiece = [&] (size_t k)
    {
        auto& piece = pieces[k];
        const size_t from = masters.size() * k / threads, to = masters.size() * (k + 1) / threads;
        piece.ends.reserve (to - from);
        for (size_t i = from; i < to; ++i)
        {
            const auto* element = masters[i]->xml.get();
            if (element == nullptr)
            {
                piece.ends.push_back (std::string::npos);
                continue;
            }
            const size_t start = piece.text.size();
            CPKSearchWords::foldItem (folding, *element, piece.text);
            piece.ends.push_back (piece.text.size());
            piece.pairs.push_back (CPKSearchPairs::of (piece.text.data() + start, piece.text.size() - start));
        }
    };
    plektra::platform::processes::sideBySide (threads, foldPiece);

    size_t total = 0;
    for (const auto& piece : pieces)
        total += piece.text.size();
    if (total > 0xffffffffu)
    {
        // Beyond the 32-bit offsets: one at a time, which keeps the items that fit.
        for (auto* master : masters)
            update (*master);
        return;
    }
    text.reserve (total);
    records.reserve (masters.size());
    size_t at = 0;
    for (const auto& piece : pieces)
    {
        const size_t base = text.size();
        text += piece.text;
        size_t start = 0, folded = 0;
        for (const auto end : piece.ends)
        {
            auto* master = masters[at++];
            if (end == std::string::npos)
                continue; // update leaves a node without an element out
            master->searchSlot = static_cast<uint32_t> (records.size());
            records.push_back ({ master, static_cast<uint32_t> (base + start), static_cast<uint32_t> (end - start), generation,
                                 piece.pairs[folded++] });
            start = end;
        }
    }
}

bool CPKSearchIndex::holdsExactly (const CPKLibData& master) const noexcept
{
    return master.searchSlot < records.size() && records[master.searchSlot].owner == &master;
}

bool CPKSearchIndex::textOf (CPKLibData& item, const char*& out, size_t& length)
{
    const CPKSearchPairs* pairs = nullptr;
    return textOf (item, out, length, pairs);
}

bool CPKSearchIndex::textOf (CPKLibData& item, const char*& out, size_t& length, const CPKSearchPairs*& pairs)
{
    auto& master = holderOf (item);
    if (! holdsExactly (master))
        return false;
    auto* record = &records[master.searchSlot];
    if (record->generation != generation)
    {
        update (master);
        if (! holdsExactly (master))
            return false;
        record = &records[master.searchSlot];
    }
    out = text.data() + record->offset;
    length = record->length;
    pairs = &record->pairs;
    return true;
}

void CPKSearchIndex::look (CPKLibData* const* entries, size_t count, const CPKSearchWords& words, Verdict* verdicts)
{
    // A node a record names has no owner (an owner is given only to a new reference, and a
    // reference never gets a slot: update folds its master), so it is its own holder: for such an
    // entry, the most of a master list, its slot is all that is read of the node, one place in
    // memory instead of two. Every other entry goes textOf's way.
    auto heldAt = [this] (const CPKLibData& node) noexcept -> const Record* {
        const auto slot = node.searchSlot;
        if (slot >= records.size())
            return nullptr;
        const auto* record = &records[slot];
        return record->owner == &node ? record : nullptr;
    };
    // The chain of an entry is node, record, text, each asked for some entries ahead of the one
    // compared: the entries lie all over the heap of a large library.
    constexpr size_t nodesAhead = 16, recordsAhead = 8, textsAhead = 3;
    const auto& needed = words.neededPairs();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + nodesAhead < count)
            __builtin_prefetch (&entries[i + nodesAhead]->searchSlot);
        if (i + recordsAhead < count)
            if (const auto slot = entries[i + recordsAhead]->searchSlot; slot < records.size())
                __builtin_prefetch (&records[slot]);
        if (i + textsAhead < count)
            if (const auto* record = heldAt (*entries[i + textsAhead]); record != nullptr && record->pairs.holdsAll (needed))
                __builtin_prefetch (text.data() + record->offset);
        const char* at = nullptr;
        size_t length = 0;
        const CPKSearchPairs* pairs = nullptr;
        if (const auto* record = heldAt (*entries[i]); record != nullptr && record->generation == generation)
        {
            if (! record->pairs.holdsAll (needed))
            {
                verdicts[i] = fails;
                continue;
            }
            at = text.data() + record->offset;
            length = record->length;
            pairs = &record->pairs;
        }
        else if (! textOf (*entries[i], at, length, pairs))
        {
            verdicts[i] = notHeld;
            continue;
        }
        verdicts[i] = words.matchesFolded (at, length, *pairs) ? matches : fails;
    }
}

size_t CPKSearchIndex::bytesUsed() const noexcept
{
    return text.capacity() + records.capacity() * sizeof (Record) + freeSlots.capacity() * sizeof (uint32_t);
}

void CPKSearchIndex::compact()
{
    std::string packed;
    packed.reserve (text.size() - unused);
    for (auto& record : records)
    {
        if (record.owner == nullptr)
            continue;
        const auto offset = static_cast<uint32_t> (packed.size());
        packed.append (text, record.offset, record.length);
        record.offset = offset;
    }
    text.swap (packed);
    unused = 0;
}
