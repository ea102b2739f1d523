#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The ordered list of owned children that every level of the playlist tree keeps: appended at the end,
// reached by position, removed from the end only (the last child first, each exactly once).
template <typename Child>
class PlaylistChildren
{
public:
    PlaylistChildren() = default;
    ~PlaylistChildren() { clear(); }

    PlaylistChildren (const PlaylistChildren&) = delete;
    PlaylistChildren& operator= (const PlaylistChildren&) = delete;

    // The list grows before the child exists, so a failed allocation leaves the list as it was.
    Child* add()
    {
        items.reserve (items.size() + 1);
        auto child = std::make_unique<Child>();
        items.push_back (child.get());
        return child.release();
    }
    uint32_t count() const noexcept { return static_cast<uint32_t> (items.size()); }
    Child* at (uint32_t index) const noexcept { return index < items.size() ? items[index] : nullptr; }
    Child* last() const noexcept { return items.empty() ? nullptr : items.back(); }
    void removeLast()
    {
        if (items.empty())
            return;
        delete items.back();
        items.pop_back();
    }
    void clear()
    {
        while (! items.empty())
            removeLast();
    }
    // Each child answers its own hasFiles; every one is asked.
    bool anyHasFiles() const
    {
        bool any = false;
        for (const Child* c : items)
            if (c != nullptr && c->hasFiles())
                any = true;
        return any;
    }
    // Deep copy, child by child in the source's order; a copy onto itself changes nothing.
    void copyFrom (const PlaylistChildren& source)
    {
        if (&source == this)
            return;
        clear();
        for (const Child* c : source.items)
            add()->copyFrom (c);
    }

private:
    std::vector<Child*> items;
};
