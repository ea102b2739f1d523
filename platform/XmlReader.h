#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The one way the program reads an XML document that comes from outside (its own files, imported
// files, downloads). JUCE's parser is fast and small but trusts its input: it reads past its buffer on
// broken UTF-8, recurses once per nesting level (a few ten thousand levels exhaust the stack), and
// expands entities defined in the document recursively. The checks here run before it sees a byte.
namespace plektra::platform::xml
{
// Deeper than any file the program writes: preferences, library and program files nest a handful of
// levels plus the user's folders, which nobody stacks into the hundreds. At this depth the parser's
// recursion (and the element tree's recursive destruction and writing) stays far inside the stack.
constexpr int maxNestingDepth = 256;

// Parses the bytes of a document. A UTF-8 byte-order mark is skipped; a UTF-16 one (either byte
// order) makes the text UTF-16; anything else must be well-formed UTF-8. Refused before parsing:
// broken encoding, entity declarations (no file of ours has a DTD), elements nested deeper than
// maxNestingDepth. An attribute repeated in an element keeps its first value only. Null when refused
// or not well-formed; `error` (when given) then says why in a few words ("the file is not valid
// UTF-8", "elements nested deeper than 256 levels", the parser's own message).
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, juce::String* error = nullptr);

// The same for text already in a juce::String (its UTF-8 form is checked).
std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, juce::String* error = nullptr);

// Reads the whole file and parses it; "the file cannot be read" when it cannot be read.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* error = nullptr);

// The reader behind parse for markup as the program writes it: elements, attributes, the five named
// and the numeric character references, text, comments and instructions outside elements. It gives
// the same elements JUCE's parser gives for the same text, about four times faster; for anything
// where the two might differ (CDATA, a DTD, other entities, names outside ASCII, a NUL, broken
// markup) it gives null, and parse then leaves the text to JUCE's parser. The text must already have
// passed parse's checks.
std::unique_ptr<juce::XmlElement> readPlainMarkup (const char* text, size_t size);

// Structural UTF-8 check: lead and continuation bytes, no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut off at the end.
bool isWellFormedUtf8 (const void* data, size_t size) noexcept;
} // namespace plektra::platform::xml
