#pragma once

#include "common/library/CPKLibData.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

// Small builders for library tests: XML from text, IDs from a short number, nodes released on scope exit.
namespace libtest
{
inline std::unique_ptr<juce::XmlElement> xml (const std::string& text)
{
    auto e = juce::parseXML (juce::String (text));
    if (e == nullptr)
        throw std::runtime_error ("test XML does not parse: " + text);
    return e;
}

// An ID whose 32-digit text is the number n in hexadecimal, zero-padded.
inline juce::Uuid idOf (unsigned n)
{
    return juce::Uuid (juce::String::toHexString (static_cast<juce::int64> (n)).paddedLeft ('0', 32));
}

inline std::string hexOf (unsigned n)
{
    return idOf (n).toString().toStdString();
}

struct Releaser
{
    void operator() (CPKLibData* node) const noexcept
    {
        if (node != nullptr)
            node->release();
    }
};
using NodePtr = std::unique_ptr<CPKLibData, Releaser>;

inline NodePtr build (const std::string& text)
{
    auto e = xml (text);
    return NodePtr (CPKLibData::createFromXml (e.get()));
}

// Appends a node to a list the way the library manager does: the builder's count passes to the entry.
inline CPKLibData* append (CPKLibData* list, CPKLibData* node)
{
    node->orderIndex = static_cast<int32_t> (list->children.size());
    node->parent = list;
    list->children.push_back (node);
    return node;
}

// Every attribute of an element and its children, as "tag/attr=value" lines, for comparisons.
inline std::string dump (const juce::XmlElement& e, const std::string& prefix = {})
{
    std::string out;
    const std::string path = prefix + e.getTagName().toStdString();
    for (int i = 0; i < e.getNumAttributes(); ++i)
        out += path + "/" + e.getAttributeName (i).toStdString() + "=" + e.getAttributeValue (i).toStdString() + "\n";
    for (auto* c = e.getFirstChildElement(); c != nullptr; c = c->getNextElement())
        out += dump (*c, path + "/");
    return out;
}
} // namespace libtest
