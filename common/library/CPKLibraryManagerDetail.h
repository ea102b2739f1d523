#pragma once

#include "common/library/CPKItemData.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKXml.h"

#include <juce_core/juce_core.h>

#include <vector>

// Small readers of tree nodes shared by the library manager's sources. None takes a lock.
namespace plektra::librarydetail
{
// The tag of the node's element (its own, else its owner's); empty without one.
inline juce::String tagOf (const CPKLibData* node)
{
    const auto* e = node != nullptr ? node->getXml() : nullptr;
    return e != nullptr ? e->getTagName() : juce::String();
}

inline juce::String attributeOf (const CPKLibData* node, const char* name)
{
    const auto* e = node != nullptr ? node->getXml() : nullptr;
    return e != nullptr ? CPKXml::getString (*e, name) : juce::String();
}

inline bool flagOf (const CPKLibData* node, const char* name)
{
    const auto* e = node != nullptr ? node->getXml() : nullptr;
    return e != nullptr && CPKXml::getBool (*e, name, false);
}

// What a folder or library is found by: its OriginalID, or its own ID when that is zero.
inline juce::Uuid nodeKey (const CPKLibData* node)
{
    return node->originalId.isNull() ? node->id : node->originalId;
}

// The master library's "MasterLibrary" text for an item Type; empty for any other Type.
inline juce::String masterTypeOf (const juce::String& type)
{
    if (type == "Music")
        return "Music";
    if (type == "Effect" || type == "EffectEx")
        return "Effect";
    if (type == "Sieve" || type == "Sieve_200")
        return "Sieve";
    return {};
}

inline bool isList (const CPKLibData* node) { return dynamic_cast<const CPKListData*> (node) != nullptr; }
inline bool isItem (const CPKLibData* node) { return dynamic_cast<const CPKItemData*> (node) != nullptr; }

// In a library: the first entry with that own ID. In any other list, with recursive set, each child
// list in turn, depth first in child-list order.
inline CPKLibData* searchEntries (CPKLibData* node, const juce::Uuid& id, bool recursive)
{
    if (tagOf (node) == "Library")
    {
        for (auto* entry : node->children)
            if (entry->id == id && isItem (entry))
                return entry;
        return nullptr;
    }
    if (! recursive)
        return nullptr;
    for (auto* child : node->children)
        if (isList (child))
            if (auto* found = searchEntries (child, id, true))
                return found;
    return nullptr;
}

// Makes the elements the children of an element that has none, in their order. JUCE appends a child
// by walking the whole list; prepending from the back keeps large libraries linear.
inline void prependAll (juce::XmlElement& parent, const std::vector<juce::XmlElement*>& children)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        parent.prependChildElement (*it);
}

// 32 hexadecimal digits, nothing else.
inline bool isIdText (const juce::String& text)
{
    return CPKLibData::isIdText (text);
}
} // namespace plektra::librarydetail
