/*
 * Writes library entries and tree nodes as XML drag texts and reads the IDs back out of such
 * texts. Both readers go through parseWithRoot, which checks the document's root, and parseId,
 * which checks the ID's form, while both describe functions end in writeDocument.
 */
#include "common/panes/library/CPKLibraryDragText.h"

#include "common/app/CPKLocalization.h"
#include "common/app/CPKTextHelpers.h"
#include "common/library/CPKLibData.h"

namespace plektra::librarydrag
{
std::optional<juce::Uuid> parseId (const juce::String& text)
{
    // The form is checked before juce::Uuid sees the text, so a dashed ID of 36 characters is
    // refused here instead of being parsed.
    if (text.length() != 32 || ! text.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;
    return juce::Uuid (text);
}

std::unique_ptr<juce::XmlElement> parseWithRoot (const juce::String& text, const juce::String& rootTag)
{
    auto root = parseXmlText (text);
    if (root == nullptr || root->getTagName() != rootTag)
        return nullptr;
    return root;
}

std::vector<juce::Uuid> readItemIds (const juce::String& text, bool reversed)
{
    std::vector<juce::Uuid> ids;
    auto root = parseWithRoot (text, "LibraryItems");
    if (root == nullptr)
        return ids;
    for (auto* item : root->getChildWithTagNameIterator ("Item"))
        if (auto id = parseId (item->getStringAttribute ("ID")))
            ids.push_back (*id);
    if (reversed)
        std::reverse (ids.begin(), ids.end());
    return ids;
}

std::optional<juce::Uuid> readTreeNodeId (const juce::String& text)
{
    auto root = parseWithRoot (text, "LibraryTreeViewItem");
    // The first child is taken whatever its tag, because describeTreeNode keeps the node's own tag
    // name.
    if (root == nullptr || root->getFirstChildElement() == nullptr)
        return std::nullopt;
    return parseId (root->getFirstChildElement()->getStringAttribute ("ID"));
}

juce::String writeDocument (const juce::XmlElement& root)
{
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    return root.toString (format);
}

juce::String describeItems (const std::vector<CPKLibData*>& entries)
{
    juce::XmlElement root ("LibraryItems");
    for (auto* entry : entries)
    {
        if (entry == nullptr)
            continue;
        auto* e = root.createNewChildElement ("Item");
        const auto* element = entry->getXml();
        juce::Uuid original = entry->originalId;
        // An entry without an original ID reports its owner's ID, and one without an owner reports
        // its own, so "OriginalID" is null only if the ID chosen last is.
        if (original.isNull())
            original = entry->owner != nullptr ? entry->owner->id : entry->id;
        e->setAttribute ("ID", entry->id.toString());
        e->setAttribute ("OriginalID", original.toString());
        // An entry without XML is still listed with its IDs; its type and name are then empty.
        e->setAttribute ("Type", element != nullptr ? element->getStringAttribute ("Type") : juce::String());
        e->setAttribute ("Name", element != nullptr ? getLocalizedAttribute (element, "LocalizedKey", "Name") : juce::String());
    }
    return writeDocument (root);
}

juce::String describeTreeNode (const juce::XmlElement& nodeElement)
{
    juce::XmlElement root ("LibraryTreeViewItem");
    auto* copy = root.createNewChildElement (nodeElement.getTagName());
    for (int i = 0; i < nodeElement.getNumAttributes(); ++i)
        copy->setAttribute (nodeElement.getAttributeName (i), nodeElement.getAttributeValue (i));
    return writeDocument (root);
}
} // namespace plektra::librarydrag
