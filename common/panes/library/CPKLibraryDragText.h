#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

class CPKLibData;

// The texts that travel in drags of the library browser: "LibraryItems" documents for rows of the
// list views and "LibraryTreeViewItem" documents for nodes of the tree. Drag texts come from other
// windows too, so nothing read from one is trusted: another root, an ID that is not 32 hexadecimal
// digits or an ID nothing has is skipped.
namespace plektra::librarydrag
{
// The ID written as 32 hexadecimal digits (either case), else nothing.
std::optional<juce::Uuid> parseId (const juce::String& text);

// The document parsed when its root element has exactly this tag; null otherwise.
std::unique_ptr<juce::XmlElement> parseWithRoot (const juce::String& text, const juce::String& rootTag);

// The valid "ID"s of the "Item" children of a "LibraryItems" text, in document order (reversed when
// asked); empty for any other text.
std::vector<juce::Uuid> readItemIds (const juce::String& text, bool reversed = false);

// The "ID" of the node of a "LibraryTreeViewItem" text.
std::optional<juce::Uuid> readTreeNodeId (const juce::String& text);

// The "LibraryItems" text for these entries, in this order (null entries skipped).
juce::String describeItems (const std::vector<CPKLibData*>& entries);

// The "LibraryTreeViewItem" text of a node: its tag and attributes, none of its children.
juce::String describeTreeNode (const juce::XmlElement& nodeElement);

// The document form every drag text is written in: declaration, UTF-8, indented lines.
juce::String writeDocument (const juce::XmlElement& root);
} // namespace plektra::librarydrag
