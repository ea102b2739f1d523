#include "platform/XmlReader.h"
#include "platform/FdIo.h"
#include "platform/Processes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plektra::platform::xml
{
namespace
{
// Naming the member in an explicit instantiation is how the language lets code outside the class
// take its address: the attribute list is reached through it, and a JUCE without it fails to build.
template <auto member>
struct AttributeListOf
{
    friend constexpr auto attributeListMember() noexcept { return member; }
};
constexpr auto attributeListMember() noexcept;
template struct AttributeListOf<&juce::XmlElement::attributes>;

using AttributeList = std::remove_cv_t<std::remove_reference_t<decltype (std::declval<juce::XmlElement&>().*attributeListMember())>>;
using AttributeNode = std::remove_pointer_t<decltype (std::declval<AttributeList&>().get())>;

const AttributeNode* nodeOf (const void* node) noexcept { return static_cast<const AttributeNode*> (node); }

// The tag name the same way: each of JUCE's constructors puts the tag into the toolkit's name pool,
// one sorted array in which each new name is put in place, so that 300,000 different tag names took
// 85 s. An element gets its tag as a string of the reader's own, made once for each name.
template <auto member>
struct TagNameOf
{
    friend constexpr auto tagNameMember() noexcept { return member; }
};
constexpr auto tagNameMember() noexcept;
template struct TagNameOf<&juce::XmlElement::tagName>;

void appendUtf8 (std::string& out, uint32_t cp)
{
    if (cp < 0x80)
        out += static_cast<char> (cp);
    else if (cp < 0x800)
    {
        out += static_cast<char> (0xC0 | (cp >> 6));
        out += static_cast<char> (0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char> (0xE0 | (cp >> 12));
        out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char> (0xF0 | (cp >> 18));
        out += static_cast<char> (0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (cp & 0x3F));
    }
}

// UTF-16 after its byte-order mark to UTF-8; false on an odd length or an unpaired surrogate.
bool utf16ToUtf8 (const unsigned char* p, size_t size, bool bigEndian, std::string& out)
{
    if (size % 2 != 0)
        return false;
    out.reserve (size + size / 2);
    auto unitAt = [p, bigEndian] (size_t i) -> unsigned
    { return bigEndian ? (unsigned (p[i]) << 8) | p[i + 1] : (unsigned (p[i + 1]) << 8) | p[i]; };
    for (size_t i = 0; i < size; i += 2)
    {
        unsigned cp = unitAt (i);
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return false;
        if (cp >= 0xD800 && cp <= 0xDBFF)
        {
            if (i + 3 >= size)
                return false;
            const unsigned low = unitAt (i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8 (out, cp);
    }
    return true;
}

// `what` is lower case and starts with a character that has no case.
bool containsIgnoringCase (const char* text, size_t size, const char* what) noexcept
{
    const size_t n = std::strlen (what);
    for (size_t i = 0; i + n <= size; ++i)
    {
        const void* next = std::memchr (text + i, what[0], size - i);
        if (next == nullptr)
            return false;
        i = static_cast<size_t> (static_cast<const char*> (next) - text);
        if (i + n > size)
            return false;
        size_t k = 0;
        while (k < n && std::tolower (static_cast<unsigned char> (text[i + k])) == what[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// The code point of the well-formed UTF-8 sequence at p, and its length.
uint32_t decodeUtf8 (const char* p, int& length) noexcept
{
    const auto c = static_cast<unsigned char> (p[0]);
    auto cont = [p] (int i) { return static_cast<uint32_t> (static_cast<unsigned char> (p[i]) & 0x3F); };
    if (c < 0x80)
    {
        length = 1;
        return c;
    }
    if (c < 0xE0)
    {
        length = 2;
        return ((c & 0x1Fu) << 6) | cont (1);
    }
    if (c < 0xF0)
    {
        length = 3;
        return ((c & 0x0Fu) << 12) | (cont (1) << 6) | cont (2);
    }
    length = 4;
    return ((c & 0x07u) << 18) | (cont (1) << 12) | (cont (2) << 6) | cont (3);
}

// XML 1.0's name characters.
bool isNameStart (uint32_t c) noexcept
{
    return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6)
           || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF)
           || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF)
           || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar (uint32_t c) noexcept
{
    return isNameStart (c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F)
           || (c >= 0x203F && c <= 0x2040);
}

// A Unicode scalar value: what a character reference may stand for.
bool isCharacter (uint64_t c) noexcept
{
    return c != 0 && c <= 0x10FFFF && ! (c >= 0xD800 && c <= 0xDFFF);
}

// The reader: one pass over text that is well-formed UTF-8, no recursion (open elements are frames
// of its own), each attribute appended at the end of its element's list and each repeat found
// through its interned name, so that its cost grows with the text and never with the square of
// anything in it.
std::atomic<size_t> largeElementBytes { 8u << 20 };

class Reader
{
public:
    Reader (const char* text, size_t size, const AttributeBounds* limits, EmptyElementTaker* elementTaker)
        : start (text), p (text), end (text + size), bounds (limits), taker (elementTaker)
    {
    }

    // A reader of a piece of an element's children (see readInPieces): from `from` in the document
    // of `text` and `size`, the element open at `depth` levels.
    Reader (const char* text, size_t size, const char* from, const AttributeBounds* limits, int depth)
        : start (text), p (from), end (text + size), bounds (limits), taker (nullptr), depthOffset (depth), isPiece (true)
    {
    }

    ~Reader()
    {
        for (auto& frame : frames)
            for (auto* kid : frame.kids)
                delete kid;
    }

    std::unique_ptr<juce::XmlElement> read()
    {
        if (const void* nul = std::memchr (p, 0, static_cast<size_t> (end - p)))
        {
            p = static_cast<const char*> (nul);
            return fail ("a NUL byte");
        }
        if (! skipProlog())
            return nullptr;
        if (p == end || *p != '<')
        {
            error = "the file holds no XML element";
            return nullptr;
        }
        bool open = false;
        bool taken = false;
        std::unique_ptr<juce::XmlElement> root (readStartTag (open, taken));
        if (root == nullptr || ! open)
            return root;
        frames.push_back ({ root.get(), {} });
        if (! readContent())
            return nullptr;
        // What follows the root is not part of the document.
        return root;
    }

    juce::String error;

    juce::String droppedSummary() const
    {
        juce::StringArray parts;
        if (droppedAttributes > 0)
            parts.add (juce::String (droppedAttributes) + " unknown attribute(s) beyond the first "
                       + juce::String (bounds->maxUnknownPerElement) + " of an element (first in <" + firstCrowdedElement + ">)");
        if (droppedValues > 0)
            parts.add (juce::String (droppedValues) + " unknown attribute(s) whose value is longer than "
                       + juce::String (static_cast<juce::int64> (bounds->maxUnknownValueBytes)) + " bytes");
        if (droppedNames > 0)
            parts.add (juce::String (droppedNames) + " unknown attribute(s) named unlike the first "
                       + juce::String (bounds->maxUnknownNames) + " different unknown names of the file");
        return parts.joinIntoString ("; ");
    }

private:
    struct Frame
    {
        juce::XmlElement* element;
        std::vector<juce::XmlElement*> kids;
        int taken = 0;      // children handed to the taker
        bool split = false; // its children were offered to readInPieces
    };

    // A name as the document spells it; its Identifier is made only when an element or a kept
    // attribute takes it. JUCE pools every Identifier in one sorted array, where each new one is
    // put in place, so making one for each of a million distinct names held a start for minutes.
    struct Name
    {
        std::string_view text;
        juce::Identifier id;       // null until an attribute takes it
        juce::String tag;          // empty until an element takes it
        int known = -1;            // not looked up yet
        uint64_t lastElement = 0;  // the serial of the element that last had it as an attribute
        juce::String lastValue;    // shared with the next value of this name that is the same text
    };

    const char* const start;
    const char* p;
    const char* const end;
    const AttributeBounds* const bounds;
    EmptyElementTaker* const taker;
    const int depthOffset = 0; // a piece's open elements above its own
    const bool isPiece = false;
    const char* pieceStop = nullptr; // a piece stops between two children at or past it
    // A piece counts only while every piece before it ends where the next one starts: the first
    // that does not is kept here, and pieces after it stop.
    const std::atomic<size_t>* firstBrokenPiece = nullptr;
    size_t pieceIndex = 0;
    const char* pieceStoppedAt = nullptr;
    bool pieceReachedEnd = false;    // a piece stopped at its element's end tag
    int splitLooks = 0, splitReads = 0;
    std::vector<Frame> frames;
    std::unordered_map<std::string_view, Name> names;
    struct RecentName
    {
        std::string_view key;
        Name* name = nullptr;
    };
    std::array<RecentName, 64> recentNames {};
    std::string buffer;
    // The start tag being read: its attributes, and the values whose references were replaced (a
    // deque, so that the ones before keep their place while more are added).
    struct ReadAttribute
    {
        Name* name;
        std::string_view text, value;
    };
    std::vector<ReadAttribute> tagAttributes;
    std::vector<EmptyElementTaker::Attribute> takerAttributes;
    std::deque<std::string> replacedValues;
    uint64_t elementSerial = 0;
    int droppedAttributes = 0;
    int droppedValues = 0;
    int droppedNames = 0;
    int unknownNamesKept = 0;
    juce::String firstCrowdedElement;

    static bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    std::nullptr_t fail (const char* what)
    {
        // A piece's refusal is told by reading its text again in one go: no line is counted for it.
        if (isPiece)
            error = what;
        if (error.isEmpty())
        {
            int line = 1;
            for (const char* q = start; q < p && q < end; ++q)
                line += *q == '\n' ? 1 : 0;
            error = "the file is not well-formed XML (" + juce::String (what) + ", line " + juce::String (line) + ")";
        }
        return nullptr;
    }

    bool failed (const char* what)
    {
        fail (what);
        return false;
    }

    bool startsWith (const char* prefix) const noexcept
    {
        const size_t n = std::strlen (prefix);
        return static_cast<size_t> (end - p) >= n && std::memcmp (p, prefix, n) == 0;
    }

    const char* findText (const char* from, const char* what) const noexcept
    {
        const size_t n = std::strlen (what);
        for (const char* q = from; static_cast<size_t> (end - q) >= n; ++q)
        {
            q = static_cast<const char*> (std::memchr (q, what[0], static_cast<size_t> (end - q)));
            if (q == nullptr || static_cast<size_t> (end - q) < n)
                return nullptr;
            if (std::memcmp (q, what, n) == 0)
                return q;
        }
        return nullptr;
    }

    void skipBlanks() noexcept
    {
        while (p < end && isBlank (*p))
            ++p;
    }

    // From `open` at p to the end of `close`: 1 with p past it, 0 when none starts here, -1 when it
    // never ends.
    int skipRun (const char* open, const char* close) noexcept
    {
        if (! startsWith (open))
            return 0;
        const char* at = findText (p + std::strlen (open), close);
        if (at == nullptr)
            return -1;
        p = at + std::strlen (close);
        return 1;
    }

    // Blanks, comments, instructions (the declaration among them) and one document type.
    bool skipProlog()
    {
        bool seenType = false;
        for (;;)
        {
            skipBlanks();
            int skipped = skipRun ("<!--", "-->");
            if (skipped < 0)
                return failed ("a comment left open");
            if (skipped == 0)
                skipped = skipRun ("<?", "?>");
            if (skipped < 0)
                return failed ("an instruction left open");
            if (skipped > 0)
                continue;
            if (! seenType && startsWith ("<!DOCTYPE"))
            {
                // Its end is where its '<' and '>' balance.
                seenType = true;
                int open = 1;
                for (p += 9; p < end && open > 0; ++p)
                    open += *p == '<' ? 1 : (*p == '>' ? -1 : 0);
                if (open > 0)
                    return failed ("a document type left open");
                continue;
            }
            return true;
        }
    }

    // A name at p, interned for this document; null when none starts here.
    Name* readName()
    {
        const char* first = p;
        int length = 1;
        if (p == end || ! isNameStart (decodeUtf8 (p, length)))
            return nullptr;
        p += length;
        while (p < end)
        {
            const auto c = static_cast<unsigned char> (*p);
            if (c < 0x80)
            {
                if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
                       || c == '-' || c == '.'))
                    break;
                ++p;
                continue;
            }
            if (! isNameChar (decodeUtf8 (p, length)))
                break;
            p += length;
        }
        const std::string_view key (first, static_cast<size_t> (p - first));
        // A document uses a few names over and over: most are found in a small table by their
        // length and ends, without hashing the whole name.
        auto& cached = recentNames[(key.size() * 31 + static_cast<unsigned char> (key.front()) * 7
                                    + static_cast<unsigned char> (key.back()))
                                   % recentNames.size()];
        if (cached.name != nullptr && cached.key == key)
            return cached.name;
        auto it = names.find (key);
        if (it == names.end())
            it = names.emplace (key, Name { key }).first;
        cached = { key, &it->second };
        return &it->second;
    }

    static const juce::Identifier& identifierOf (Name& name)
    {
        if (name.id.isNull())
            name.id = juce::Identifier (juce::String::fromUTF8 (name.text.data(), static_cast<int> (name.text.size())));
        return name.id;
    }

    bool isKnown (Name& name, std::string_view text)
    {
        if (name.known < 0)
        {
            std::string lower (text);
            for (auto& c : lower)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char> (c - 'A' + 'a');
            name.known = bounds->knownLowerCaseNames.count (lower) > 0 ? 1 : 0;
        }
        return name.known == 1;
    }

    bool matchesIgnoringCase (const char* literal) const noexcept
    {
        const size_t n = std::strlen (literal);
        if (static_cast<size_t> (end - p) < n)
            return false;
        for (size_t i = 0; i < n; ++i)
        {
            char c = p[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char> (c - 'A' + 'a');
            if (c != literal[i])
                return false;
        }
        return true;
    }

    // A reference at p ('&'), its character appended to `out`; false (with the reason) when it is no
    // complete reference to a character.
    bool readReference (std::string& out)
    {
        ++p;
        static const struct
        {
            const char* name;
            char value;
        } named[] = { { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' } };
        for (const auto& n : named)
            if (matchesIgnoringCase (n.name))
            {
                p += std::strlen (n.name);
                out += n.value;
                return true;
            }
        if (p == end || *p != '#')
        {
            const char* q = p;
            while (q < end && *q != ';' && *q != '<' && *q != '&' && ! isBlank (*q) && *q != '"' && *q != '\'')
                ++q;
            return failed (q < end && *q == ';' && q > p ? "a reference to an entity that is not defined" : "an \"&\" that starts no reference");
        }
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        uint64_t code = 0;
        int digits = 0;
        for (; p < end; ++p, ++digits)
        {
            const int v = hex ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (*p)))
                              : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (v < 0)
                break;
            // Beyond U+10FFFF it can only grow: kept there, so that no number of digits overflows.
            code = std::min<uint64_t> (code * (hex ? 16 : 10) + static_cast<uint64_t> (v), 0x110000);
        }
        if (p == end || *p != ';')
            return failed ("a character reference that does not end with \";\"");
        if (digits == 0)
            return failed ("a character reference without digits");
        if (! isCharacter (code))
            return failed ("a character reference to no character");
        ++p;
        appendUtf8 (out, static_cast<uint32_t> (code));
        return true;
    }

    // A quoted value at p: its text, in the document itself or in `buffer` when references were
    // replaced.
    bool readValue (std::string_view& value)
    {
        const char quote = *p++;
        const char* first = p;
        // Values are short: one pass for the quote, a '<' and a '&' beats three calls of memchr.
        const char* close = p;
        bool lessThan = false, ampersand = false;
        while (close < end && *close != quote)
        {
            lessThan |= *close == '<';
            ampersand |= *close == '&';
            ++close;
        }
        if (close == end)
            return failed ("an attribute value left open");
        if (lessThan)
        {
            p = static_cast<const char*> (std::memchr (first, '<', static_cast<size_t> (close - first)));
            return failed ("a \"<\" inside an attribute value");
        }
        if (! ampersand)
        {
            value = std::string_view (first, static_cast<size_t> (close - first));
            p = close + 1;
            return true;
        }
        buffer.clear();
        while (p < close)
        {
            if (*p == '&')
            {
                if (! readReference (buffer))
                    return false;
                continue;
            }
            const char* amp = static_cast<const char*> (std::memchr (p, '&', static_cast<size_t> (close - p)));
            const char* upTo = amp != nullptr ? amp : close;
            buffer.append (p, static_cast<size_t> (upTo - p));
            p = upTo;
        }
        // A reference's ';' may not run past the closing quote.
        if (p != close)
            return failed ("a character reference that does not end with \";\"");
        p = close + 1;
        value = buffer;
        return true;
    }

    // A start tag at p ('<'): the element with its attributes, `open` when it has content to come;
    // null with `taken` when the taker took it.
    juce::XmlElement* readStartTag (bool& open, bool& taken)
    {
        ++p;
        taken = false;
        const char* tagStart = p;
        auto* tag = readName();
        if (tag == nullptr)
            return fail ("an element without a name");
        const std::string_view tagText (tagStart, static_cast<size_t> (p - tagStart));
        const uint64_t serial = ++elementSerial;
        int unknownKept = 0;
        size_t replaced = 0;
        tagAttributes.clear();
        for (;;)
        {
            skipBlanks();
            if (p == end)
                return fail ("a start tag left open");
            if (*p == '/' && p + 1 < end && p[1] == '>')
            {
                p += 2;
                open = false;
                if (offerToTaker (tagText))
                {
                    taken = true;
                    return nullptr;
                }
                return makeElement (*tag);
            }
            if (*p == '>')
            {
                ++p;
                open = true;
                return makeElement (*tag);
            }
            const char* nameStart = p;
            auto* name = readName();
            if (name == nullptr)
                return fail ("a character that belongs to no attribute");
            const std::string_view nameText (nameStart, static_cast<size_t> (p - nameStart));
            skipBlanks();
            if (p == end || *p != '=')
                return fail ("an attribute without \"=\"");
            ++p;
            skipBlanks();
            if (p == end || (*p != '"' && *p != '\''))
                return fail ("an attribute value without quotes");
            std::string_view value;
            if (! readValue (value))
                return nullptr;
            // A repeated name keeps its first value.
            if (name->lastElement == serial)
                continue;
            name->lastElement = serial;
            if (bounds != nullptr && ! isKnown (*name, nameText))
            {
                if (value.size() > bounds->maxUnknownValueBytes)
                {
                    ++droppedValues;
                    continue;
                }
                if (unknownKept >= bounds->maxUnknownPerElement)
                {
                    if (droppedAttributes++ == 0)
                        firstCrowdedElement = juce::String::fromUTF8 (tagText.data(), static_cast<int> (tagText.size()));
                    continue;
                }
                // A name kept before costs nothing more; a new one only while there are few.
                if (name->id.isNull())
                {
                    if (unknownNamesKept >= bounds->maxUnknownNames)
                    {
                        ++droppedNames;
                        continue;
                    }
                    ++unknownNamesKept;
                    identifierOf (*name);
                }
                ++unknownKept;
            }
            if (value.data() == buffer.data())
            {
                if (replaced == replacedValues.size())
                    replacedValues.emplace_back();
                value = replacedValues[replaced++].assign (value);
            }
            tagAttributes.push_back ({ name, nameText, value });
        }
    }

    bool offerToTaker (std::string_view tagText)
    {
        if (taker == nullptr || frames.empty())
            return false;
        auto& frame = frames.back();
        takerAttributes.clear();
        for (const auto& a : tagAttributes)
            takerAttributes.push_back ({ a.text, a.value });
        const int position = static_cast<int> (frame.kids.size()) + frame.taken;
        if (! taker->take (*frame.element, position, tagText, takerAttributes.data(), takerAttributes.size()))
            return false;
        ++frame.taken;
        return true;
    }

    juce::XmlElement* makeElement (Name& tag)
    {
        static const juce::Identifier unnamed ("x");
        if (tag.tag.isEmpty())
            tag.tag = juce::String::fromUTF8 (tag.text.data(), static_cast<int> (tag.text.size()));
        auto* element = new juce::XmlElement (unnamed);
        element->*tagNameMember() = tag.tag;
        AttributeAppender appender (*element);
        for (const auto& a : tagAttributes)
        {
            // Many elements repeat a value of the one before (a type, a place, a year): the text is
            // shared rather than made again.
            // (A value holds no NUL: strncmp stops at the end of the shorter text.)
            auto& last = a.name->lastValue;
            const char* lastText = last.toRawUTF8();
            if (std::strncmp (lastText, a.value.data(), a.value.size()) != 0 || lastText[a.value.size()] != 0)
                last = juce::String::fromUTF8 (a.value.data(), static_cast<int> (a.value.size()));
            appender.append (identifierOf (*a.name), last);
        }
        return element;
    }

    // Character data from p up to the next element or closing tag, comments left out, as one text.
    bool readText()
    {
        buffer.clear();
        bool used = false;
        for (;;)
        {
            if (p == end)
                return failed ("an element left open");
            const char c = *p;
            if (c == '<')
            {
                const int comment = skipRun ("<!--", "-->");
                if (comment < 0)
                    return failed ("a comment left open");
                if (comment > 0)
                    continue;
                break;
            }
            if (c == '&')
            {
                const size_t before = buffer.size();
                if (! readReference (buffer))
                    return false;
                int length = 1;
                used = used || ! juce::CharacterFunctions::isWhitespace (static_cast<juce::juce_wchar> (decodeUtf8 (buffer.data() + before, length)));
                continue;
            }
            if (c == '\r')
            {
                // A line end is one "\n", whichever way it was written.
                ++p;
                if (p < end && *p == '\n')
                    continue;
                buffer += '\n';
                continue;
            }
            int length = 1;
            const uint32_t cp = decodeUtf8 (p, length);
            buffer.append (p, static_cast<size_t> (length));
            p += length;
            used = used || ! juce::CharacterFunctions::isWhitespace (static_cast<juce::juce_wchar> (cp));
        }
        // Text of blanks alone between elements is layout, not content.
        if (used)
            frames.back().kids.push_back (
                juce::XmlElement::createTextElement (juce::String::fromUTF8 (buffer.data(), static_cast<int> (buffer.size()))));
        return true;
    }

    void close()
    {
        auto& frame = frames.back();
        // JUCE appends a child by walking the list: prepending from the back keeps it linear.
        for (auto it = frame.kids.rbegin(); it != frame.kids.rend(); ++it)
            frame.element->prependChildElement (*it);
        frame.kids.clear();
        frames.pop_back();
    }

    bool readContent()
    {
        while (! frames.empty())
        {
            if (firstBrokenPiece != nullptr && firstBrokenPiece->load (std::memory_order_relaxed) < pieceIndex)
                return failed ("a piece that does not count");
            const char* before = p;
            // Blanks and comments before markup; before text they belong to the text.
            for (int comment = 1; comment > 0;)
            {
                skipBlanks();
                comment = skipRun ("<!--", "-->");
                if (comment < 0)
                    return failed ("a comment left open");
            }
            if (p == end)
                return failed ("an element left open at the end");
            if (*p != '<')
            {
                p = before;
                if (! readText())
                    return false;
                continue;
            }
            if (isPiece && frames.size() == 1)
            {
                // Between two children of the piece's element: its end, or the place to stop.
                const bool endTag = p + 1 < end && p[1] == '/';
                if (endTag || (pieceStop != nullptr && p >= pieceStop))
                {
                    pieceStoppedAt = p;
                    pieceReachedEnd = endTag;
                    return true;
                }
            }
            if (p + 1 < end && p[1] == '/')
            {
                // An end tag closes the open element whatever name it gives, as files written by
                // earlier versions were read.
                const char* gt = static_cast<const char*> (std::memchr (p, '>', static_cast<size_t> (end - p)));
                if (gt == nullptr)
                    return failed ("an end tag left open");
                p = gt + 1;
                close();
                continue;
            }
            if (startsWith ("<![CDATA["))
            {
                const char* text = p + 9;
                const char* stop = findText (text, "]]>");
                if (stop == nullptr)
                    return failed ("a CDATA section left open");
                frames.back().kids.push_back (
                    juce::XmlElement::createTextElement (juce::String::fromUTF8 (text, static_cast<int> (stop - text))));
                p = stop + 3;
                continue;
            }
            if (p + 1 < end && p[1] == '!')
                return failed ("a declaration inside an element");
            if (p + 1 < end && p[1] == '?')
                return failed ("an instruction inside an element");
            if (! frames.back().split && ! isPiece && ! frames.back().kids.empty() && frames.size() <= 4 && readInPieces())
                continue;
            bool open = false;
            bool taken = false;
            auto* element = readStartTag (open, taken);
            if (taken)
                continue;
            if (element == nullptr)
                return false;
            frames.back().kids.push_back (element);
            if (open)
            {
                if (static_cast<int> (frames.size()) + depthOffset >= maxNestingDepth)
                {
                    error = "elements nested deeper than " + juce::String (maxNestingDepth) + " levels";
                    return false;
                }
                frames.push_back ({ element, {} });
            }
        }
        return true;
    }

    // A piece's reading: children of its element from p, stopping between two of them at or past
    // `stop` (never, when null) or at the element's end tag. False when its text is refused.
    bool readPiece (const char* stop)
    {
        pieceStop = stop;
        frames.push_back ({ nullptr, {} });
        if (! readContent() || pieceStoppedAt == nullptr)
            return false;
        return true;
    }

    // A large element's children are read in pieces side by side, on threads of their own. Called
    // at the start tag of a child after the first, which told the children's tag. The document is
    // cut at that tag's start tags near equal shares of the text left; a piece counts only if the
    // piece before it stopped exactly where it starts (so it did start between two children, not in
    // a comment or deeper down), and reading goes on one at a time from the first place the pieces
    // did not reach. The tree is the one reading it in one go makes: a piece whose text is refused
    // is read again that way, which then says why. True when pieces were taken in (p is then where
    // the reading goes on).
    bool readInPieces()
    {
        auto& frame = frames.back();
        frame.split = true;
        // A few looks, near the top of the tree where the large lists are; pieces twice at most
        // (the first may have been a short element before a large one).
        if (++splitLooks > 16 || splitReads >= 2)
            return false;
        const size_t left = static_cast<size_t> (end - p);
        const size_t share = largeElementBytes.load (std::memory_order_relaxed);
        const size_t count = std::min<size_t> ({ left / std::max<size_t> (share, 1), 4, static_cast<size_t> (plektra::platform::processes::processorCount()) });
        const auto* first = frame.kids.front();
        if (count < 2 || first->isTextElement())
            return false;
        const std::string pattern = "<" + first->getTagName().toStdString();
        std::vector<const char*> at { p };
        for (size_t k = 1; k < count; ++k)
        {
            const char* from = std::max (p + left * k / count, at.back() + 1);
            const char* window = std::min (end, from + 65536);
            while (from < window)
            {
                const auto* q = static_cast<const char*> (std::memchr (from, '<', static_cast<size_t> (window - from)));
                if (q == nullptr || static_cast<size_t> (end - q) <= pattern.size())
                    break;
                const char after = q[pattern.size()];
                if (std::memcmp (q, pattern.data(), pattern.size()) == 0 && (isBlank (after) || after == '/' || after == '>'))
                {
                    at.push_back (q);
                    break;
                }
                from = q + 1;
            }
        }
        if (at.size() < 2)
            return false;

        ++splitReads;
        const size_t n = at.size();
        std::vector<std::unique_ptr<Reader>> pieces;
        std::vector<char> read (n, 0);
        // Once a piece does not end where the next one starts, the pieces after it do not count:
        // they stop rather than being waited for.
        std::atomic<size_t> firstBroken { n };
        for (size_t k = 0; k < n; ++k)
        {
            pieces.push_back (std::make_unique<Reader> (start, static_cast<size_t> (end - start), at[k], bounds,
                                                        static_cast<int> (frames.size()) - 1));
            pieces.back()->firstBrokenPiece = &firstBroken;
            pieces.back()->pieceIndex = k;
            // Each piece makes its own names: what is left of the bound on new ones goes to each.
            pieces.back()->unknownNamesKept = unknownNamesKept;
        }
        auto readOne = [&] (size_t k) {
            auto& piece = *pieces[k];
            read[k] = piece.readPiece (k + 1 < n ? at[k + 1] : nullptr) ? 1 : 0;
            if (read[k] == 0 || (k + 1 < n && (piece.pieceReachedEnd || piece.pieceStoppedAt != at[k + 1])))
                for (size_t seen = firstBroken.load(); k < seen && ! firstBroken.compare_exchange_weak (seen, k);)
                {
                }
        };
        plektra::platform::processes::sideBySide (n, readOne);

        bool any = false;
        for (size_t k = 0; k < n && read[k] != 0; ++k)
        {
            auto& piece = *pieces[k];
            auto& kids = piece.frames.front().kids;
            frame.kids.insert (frame.kids.end(), kids.begin(), kids.end());
            kids.clear();
            if (piece.droppedAttributes > 0 && droppedAttributes == 0)
                firstCrowdedElement = piece.firstCrowdedElement;
            droppedAttributes += piece.droppedAttributes;
            droppedValues += piece.droppedValues;
            droppedNames += piece.droppedNames;
            p = piece.pieceStoppedAt;
            any = true;
            if (piece.pieceReachedEnd || k + 1 == n || p != at[k + 1])
                break;
        }
        return any;
    }
};

void setError (juce::String* error, const juce::String& text)
{
    if (error != nullptr)
        *error = text;
}

std::unique_ptr<juce::XmlElement> parseCheckedUtf8 (const char* text, size_t size, juce::String* error,
                                                     const AttributeBounds* bounds, juce::String* dropped,
                                                     EmptyElementTaker* taker)
{
    if (size == 0)
    {
        setError (error, "the file is empty");
        return nullptr;
    }
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
    {
        setError (error, "the file is too large");
        return nullptr;
    }
    if (! isWellFormedUtf8 (text, size))
    {
        setError (error, "the file is not valid UTF-8");
        return nullptr;
    }
    // No file of ours has a document type that defines entities: one that does is refused whole
    // rather than expanded.
    if (containsIgnoringCase (text, size, "<!entity"))
    {
        setError (error, "the file declares entities");
        return nullptr;
    }
    Reader reader (text, size, bounds, taker);
    auto root = reader.read();
    if (root == nullptr)
        setError (error, reader.error.isNotEmpty() ? reader.error : juce::String ("the file holds no XML element"));
    else if (dropped != nullptr && bounds != nullptr)
        *dropped = reader.droppedSummary();
    return root;
}
} // namespace

AttributeCursor::AttributeCursor (const juce::XmlElement& element) noexcept : node ((element.*attributeListMember()).get()) {}

void AttributeCursor::next() noexcept { node = nodeOf (node)->nextListItem.get(); }

const juce::Identifier& AttributeCursor::name() const noexcept { return nodeOf (node)->name; }

const juce::String& AttributeCursor::value() const noexcept { return nodeOf (node)->value; }

AttributeAppender::AttributeAppender (juce::XmlElement& element) noexcept
{
    auto* slot = &(element.*attributeListMember());
    while (auto* node = slot->get())
        slot = &node->nextListItem;
    end = slot;
}

void AttributeAppender::append (const juce::Identifier& name, const juce::String& value)
{
    auto* node = new AttributeNode (name, value);
    auto* slot = static_cast<AttributeList*> (end);
    *slot = node;
    end = &node->nextListItem;
}

juce::XmlElement copyWithoutChildren (const juce::XmlElement& element)
{
    juce::XmlElement copy (element.getTagName());
    AttributeAppender appender (copy);
    for (AttributeCursor a (element); a.valid(); a.next())
        appender.append (a.name(), a.value());
    return copy;
}

void setLargeElementBytes (size_t bytes) noexcept { largeElementBytes.store (std::max<size_t> (bytes, 1), std::memory_order_relaxed); }

size_t getLargeElementBytes() noexcept { return largeElementBytes.load (std::memory_order_relaxed); }

bool isWellFormedUtf8 (const void* data, size_t size) noexcept
{
    const auto* p = static_cast<const unsigned char*> (data);
    size_t i = 0;
    while (i < size)
    {
        // Runs of ASCII, eight bytes at a time.
        while (size - i >= 8)
        {
            uint64_t word;
            std::memcpy (&word, p + i, sizeof word);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90; // overlong
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        }
        else
            return false;
        if (extra > size - i - 1)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, juce::String* error, const AttributeBounds* bounds,
                                         juce::String* dropped, EmptyElementTaker* taker)
{
    if (error != nullptr)
        error->clear();
    if (dropped != nullptr)
        dropped->clear();
    if (data == nullptr || size == 0)
    {
        setError (error, "the file is empty");
        return nullptr;
    }
    const auto* b = static_cast<const unsigned char*> (data);
    if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
    {
        std::string utf8;
        if (! utf16ToUtf8 (b + 2, size - 2, b[0] == 0xFE, utf8))
        {
            setError (error, "the file is not valid UTF-16");
            return nullptr;
        }
        return parseCheckedUtf8 (utf8.data(), utf8.size(), error, bounds, dropped, taker);
    }
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return parseCheckedUtf8 (reinterpret_cast<const char*> (b + 3), size - 3, error, bounds, dropped, taker);
    return parseCheckedUtf8 (reinterpret_cast<const char*> (b), size, error, bounds, dropped, taker);
}

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, juce::String* error)
{
    if (error != nullptr)
        error->clear();
    const char* utf8 = text.toRawUTF8();
    return parseCheckedUtf8 (utf8, std::strlen (utf8), error, nullptr, nullptr, nullptr);
}

namespace
{
// The file's bytes from 0 to `size` into `bytes`, in a few pieces side by side when it is large. A
// fresh process meets every page of a large buffer for the first time, and the system clears each
// before the copy: for a library of a hundred megabytes that costs more than the copy, and pieces
// read by several threads clear their pages at the same time. False when a read fails or the file
// ends early.
bool readWhole (int fd, char* bytes, size_t size)
{
    constexpr size_t piece = 16u << 20;
    const size_t threads = std::min<size_t> ({ size / piece, static_cast<size_t> (plektra::platform::processes::processorCount()), 4 });
    if (threads <= 1)
        return plektra::platform::fdio::readExactlyAt (fd, bytes, size, 0);
    std::vector<char> done (threads, 0);
    const size_t share = (size / threads + 4095) & ~size_t (4095);
    plektra::platform::processes::sideBySide (threads, [&] (size_t k) {
        const size_t from = std::min (size, k * share), to = k + 1 == threads ? size : std::min (size, (k + 1) * share);
        done[k] = plektra::platform::fdio::readExactlyAt (fd, bytes + from, to - from, from) ? 1 : 0;
    });
    return std::all_of (done.begin(), done.end(), [] (char d) { return d != 0; });
}
} // namespace

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* error, const AttributeBounds* bounds,
                                             juce::String* dropped, EmptyElementTaker* taker)
{
    // A regular file is read in one go into a buffer of its size (a library can be a hundred
    // megabytes, which JUCE's stream reads in pieces into a growing block); anything else, which may
    // never end or never answer, the way it always was.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
    {
        const auto size = static_cast<size_t> (info.st_size);
        std::unique_ptr<char[]> bytes (size > 0 ? new (std::nothrow) char[size] : nullptr);
        const bool readable = size > 0 && bytes != nullptr && readWhole (fd, bytes.get(), size);
        // A file that changed its size while it was read is read again as it now is, the way
        // JUCE's stream reads it (which also says when it cannot be read at all).
        char more = 0;
        const bool grew = readable && ::pread (fd, &more, 1, static_cast<off_t> (size)) == 1;
        ::close (fd);
        if (readable && ! grew)
            return parse (bytes.get(), size, error, bounds, dropped, taker);
    }
    else if (fd >= 0)
        ::close (fd);

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        if (error != nullptr)
            *error = "the file cannot be read";
        return nullptr;
    }
    return parse (bytes.getData(), bytes.getSize(), error, bounds, dropped, taker);
}
} // namespace plektra::platform::xml
