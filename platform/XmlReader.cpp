#include "platform/XmlReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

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
class Reader
{
public:
    Reader (const char* text, size_t size, const AttributeBounds* limits)
        : start (text), p (text), end (text + size), bounds (limits)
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
        std::unique_ptr<juce::XmlElement> root (readStartTag (open));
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
        return parts.joinIntoString ("; ");
    }

private:
    struct Frame
    {
        juce::XmlElement* element;
        std::vector<juce::XmlElement*> kids;
    };

    struct Name
    {
        juce::Identifier id;
        int known = -1;            // not looked up yet
        uint64_t lastElement = 0;  // the serial of the element that last had it as an attribute
    };

    const char* const start;
    const char* p;
    const char* const end;
    const AttributeBounds* const bounds;
    std::vector<Frame> frames;
    std::unordered_map<std::string_view, Name> names;
    struct RecentName
    {
        std::string_view key;
        Name* name = nullptr;
    };
    std::array<RecentName, 64> recentNames {};
    std::string buffer;
    uint64_t elementSerial = 0;
    int droppedAttributes = 0;
    int droppedValues = 0;
    juce::String firstCrowdedElement;

    static bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    std::nullptr_t fail (const char* what)
    {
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
            it = names.emplace (key, Name { juce::Identifier (juce::String::fromUTF8 (first, static_cast<int> (key.size()))) }).first;
        cached = { key, &it->second };
        return &it->second;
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
        const char* close = static_cast<const char*> (std::memchr (p, quote, static_cast<size_t> (end - p)));
        if (close == nullptr)
            return failed ("an attribute value left open");
        if (const void* lt = std::memchr (first, '<', static_cast<size_t> (close - first)))
        {
            p = static_cast<const char*> (lt);
            return failed ("a \"<\" inside an attribute value");
        }
        if (std::memchr (first, '&', static_cast<size_t> (close - first)) == nullptr)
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

    // A start tag at p ('<'): the element with its attributes, `open` when it has content to come.
    juce::XmlElement* readStartTag (bool& open)
    {
        ++p;
        auto* tag = readName();
        if (tag == nullptr)
            return fail ("an element without a name");
        std::unique_ptr<juce::XmlElement> element (new juce::XmlElement (tag->id));
        AttributeAppender appender (*element);
        const uint64_t serial = ++elementSerial;
        int unknownKept = 0;
        for (;;)
        {
            skipBlanks();
            if (p == end)
                return fail ("a start tag left open");
            if (*p == '/' && p + 1 < end && p[1] == '>')
            {
                p += 2;
                open = false;
                return element.release();
            }
            if (*p == '>')
            {
                ++p;
                open = true;
                return element.release();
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
                        firstCrowdedElement = tag->id.toString();
                    continue;
                }
                ++unknownKept;
            }
            appender.append (name->id, juce::String::fromUTF8 (value.data(), static_cast<int> (value.size())));
        }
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
            bool open = false;
            auto* element = readStartTag (open);
            if (element == nullptr)
                return false;
            frames.back().kids.push_back (element);
            if (open)
            {
                if (static_cast<int> (frames.size()) >= maxNestingDepth)
                {
                    error = "elements nested deeper than " + juce::String (maxNestingDepth) + " levels";
                    return false;
                }
                frames.push_back ({ element, {} });
            }
        }
        return true;
    }
};

void setError (juce::String* error, const juce::String& text)
{
    if (error != nullptr)
        *error = text;
}

std::unique_ptr<juce::XmlElement> parseCheckedUtf8 (const char* text, size_t size, juce::String* error,
                                                     const AttributeBounds* bounds, juce::String* dropped)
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
    Reader reader (text, size, bounds);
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
                                         juce::String* dropped)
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
        return parseCheckedUtf8 (utf8.data(), utf8.size(), error, bounds, dropped);
    }
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return parseCheckedUtf8 (reinterpret_cast<const char*> (b + 3), size - 3, error, bounds, dropped);
    return parseCheckedUtf8 (reinterpret_cast<const char*> (b), size, error, bounds, dropped);
}

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, juce::String* error)
{
    if (error != nullptr)
        error->clear();
    const char* utf8 = text.toRawUTF8();
    return parseCheckedUtf8 (utf8, std::strlen (utf8), error, nullptr, nullptr);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* error, const AttributeBounds* bounds,
                                             juce::String* dropped)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        if (error != nullptr)
            *error = "the file cannot be read";
        return nullptr;
    }
    return parse (bytes.getData(), bytes.getSize(), error, bounds, dropped);
}
} // namespace plektra::platform::xml
