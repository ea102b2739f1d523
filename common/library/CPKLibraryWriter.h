#pragma once

#include <juce_core/juce_core.h>

#include <string>

class CPKLibData;

// The library document as the file holds it, written straight from the tree into bytes: the same
// elements and attributes as a juce::XmlElement copy of the tree would give (an entry's "ID" and
// "Order" as the tree has them, a reference as its two IDs and its place, an online library without
// its search results), one element a line without indentation or wrapped attributes, text in UTF-8.
// Building the copy first cost a whole second tree and a second string of the file's size.
namespace plektra::librarywriter
{
// What the document's root carries besides the tree.
struct DocumentNotes
{
    juce::String version; // the "Version" element's "Version"
    // For a copy kept because the library file could not be written: that file and the reason, so
    // that the next start can say what happened. Empty for every other write.
    juce::String keptFor, keptBecause;
    int keptErrorNumber = 0; // the system's errno of the failed write; 0 when it gave none
};

// The document of the tree under `root` (the "Libraries" node), appended to `out`. The caller holds
// the locks that keep the tree still.
void appendDocument (std::string& out, const CPKLibData& root, const DocumentNotes& notes);

// An element and its children as appendDocument writes them (for tests and the copies of parts).
void appendElement (std::string& out, const juce::XmlElement& element);
} // namespace plektra::librarywriter
