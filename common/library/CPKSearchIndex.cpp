#include "common/library/CPKSearchIndex.h"

#include "common/library/CPKLibData.h"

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
    record = { &master, static_cast<uint32_t> (start), static_cast<uint32_t> (text.size() - start), generation };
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

bool CPKSearchIndex::holdsExactly (const CPKLibData& master) const noexcept
{
    return master.searchSlot < records.size() && records[master.searchSlot].owner == &master;
}

bool CPKSearchIndex::textOf (CPKLibData& item, const char*& out, size_t& length)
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
    return true;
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
