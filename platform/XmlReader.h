#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

// The one way the program reads an XML document that comes from outside (its own files, imported
// files, downloads). The text is read by a reader of ours into JUCE's element tree: JUCE's own parser
// trusts its input (it reads past its buffer on a character reference cut off at the end, recurses
// once per nesting level, expands entities defined in the document and adds each attribute by walking
// the ones before it), so it never sees outside text.
namespace plektra::platform::xml
{
// Deeper than any file the program writes: preferences, library and program files nest a handful of
// levels plus the user's folders, which nobody stacks into the hundreds. At this depth the element
// tree's recursive destruction and writing stays far inside the stack.
constexpr int maxNestingDepth = 256;

// Attributes the program does not know may be a newer version's and are kept, within these bounds:
// beyond `maxUnknownPerElement` unknown attributes of one element, any unknown value longer than
// `maxUnknownValueBytes` (UTF-8), and an unknown attribute whose name is none of the first
// `maxUnknownNames` different unknown names of the document (each new name costs more than the one
// before it in the toolkit's name pool), they are dropped. A known name (matched ignoring ASCII
// case) is always kept.
struct AttributeBounds
{
    std::unordered_set<std::string> knownLowerCaseNames;
    int maxUnknownPerElement = 1000;
    size_t maxUnknownValueBytes = 64 * 1024;
    int maxUnknownNames = 10000;
};

// Lets the reader of a large document hand over some empty elements (`<tag .../>`) as they are read
// instead of building them: an element, its attribute list and a string for each value cost more than
// a caller that keeps the few values it needs in its own form. The root is always built.
class EmptyElementTaker
{
public:
    virtual ~EmptyElementTaker() = default;

    struct Attribute
    {
        std::string_view name, value; // the value with its references replaced
    };

    // An empty element read as the child at `position` of `parent` (counting the parent's children
    // taken and built, text included; the parent's attributes are read, its children not yet added),
    // with its attributes after the bounds and without repeats: true when the caller took it, and the
    // tree gets no element for it. The views last until the call returns.
    virtual bool take (const juce::XmlElement& parent, int position, std::string_view tag, const Attribute* attributes,
                       size_t count) = 0;
};

// Parses the bytes of a document. A UTF-8 byte-order mark is skipped; a UTF-16 one (either byte
// order) makes the text UTF-16; anything else must be well-formed UTF-8. Read: an optional
// declaration, comments, instructions and a document type (without entity declarations) before the
// root; elements with attributes in either quotes; text with the five named and the numeric
// character references; comments and CDATA sections inside elements. Refused as not well-formed: a
// NUL byte, a reference to another entity, a reference without its ";" or to no character (zero,
// a surrogate, beyond U+10FFFF), "<" inside a value, an instruction or a declaration inside an
// element, anything left open at the end. Elements nested deeper than maxNestingDepth are refused.
// An attribute repeated in an element keeps its first value only; with `bounds`, unknown attributes
// beyond them are dropped and `dropped` (when given) says what went, in a few words. Null when
// refused; `error` (when given) then says why ("the file is not valid UTF-8", "elements nested
// deeper than 256 levels", "the file is not well-formed XML (...)"). With `taker`, the empty elements it
// takes are not in the tree (what it took of a document that is refused is the caller's to drop).
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, juce::String* error = nullptr,
                                         const AttributeBounds* bounds = nullptr, juce::String* dropped = nullptr,
                                         EmptyElementTaker* taker = nullptr);

// The same for text already in a juce::String (its UTF-8 form is checked).
std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, juce::String* error = nullptr);

// Reads the whole file and parses it; "the file cannot be read" when it cannot be read.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* error = nullptr,
                                             const AttributeBounds* bounds = nullptr, juce::String* dropped = nullptr,
                                             EmptyElementTaker* taker = nullptr);

// An element's children that follow more than this many bytes of the document (8 MB) are read in
// pieces side by side, up to one piece a processor and four in all, each about this size at least;
// the tree is the same. Tests make it small to have small documents read in pieces.
void setLargeElementBytes (size_t bytes) noexcept;
size_t getLargeElementBytes() noexcept;

// Structural UTF-8 check: lead and continuation bytes, no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut off at the end.
bool isWellFormedUtf8 (const void* data, size_t size) noexcept;

// JUCE gives an element's attributes by index only, and each index (and each setAttribute) walks
// the list from its start, so reading or building an element of n attributes through it costs n²/2
// steps. These walk the list itself, once.
class AttributeCursor
{
public:
    explicit AttributeCursor (const juce::XmlElement& element) noexcept;
    bool valid() const noexcept { return node != nullptr; }
    void next() noexcept;
    const juce::Identifier& name() const noexcept;
    const juce::String& value() const noexcept;

private:
    const void* node;
};

// Appends attributes at the end of an element's list without looking at the ones before: the caller
// makes sure the name is not there yet.
class AttributeAppender
{
public:
    explicit AttributeAppender (juce::XmlElement& element) noexcept;
    void append (const juce::Identifier& name, const juce::String& value);

private:
    void* end;
};

// The element's attributes copied onto a new element of the same tag, without its children.
juce::XmlElement copyWithoutChildren (const juce::XmlElement& element);
} // namespace plektra::platform::xml
