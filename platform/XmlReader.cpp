#include "platform/XmlReader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plektra::platform::xml
{
namespace
{
bool startsWith (const char* text, size_t size, size_t pos, const char* prefix) noexcept
{
    const size_t n = std::strlen (prefix);
    return size - pos >= n && std::memcmp (text + pos, prefix, n) == 0;
}

// Index of `what` at or after `from`, or `size` when it is not there.
size_t find (const char* text, size_t size, size_t from, const char* what) noexcept
{
    const size_t n = std::strlen (what);
    for (size_t i = from; i + n <= size; ++i)
        if (std::memcmp (text + i, what, n) == 0)
            return i;
    return size;
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Name characters as the parser takes them, with every byte of a multi-byte character accepted.
bool isNameChar (char c) noexcept
{
    const auto u = static_cast<unsigned char> (c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
           || c == '-' || c == ':' || c == '.';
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

enum class Scan
{
    ok,
    tooDeep,
    malformed
};

// Walks the markup without recursion. It accepts a strict subset of what the parser accepts, and on
// that subset both see the same elements, so the depth found is the parser's; anything outside it
// stops the walk as malformed.
Scan scanMarkup (const char* t, size_t n, int limit, int& deepest) noexcept
{
    int depth = 0;
    deepest = 0;
    bool seenRoot = false;
    size_t pos = 0;
    while (pos < n)
    {
        if (t[pos] != '<')
        {
            const void* next = std::memchr (t + pos, '<', n - pos);
            if (next == nullptr)
                break;
            pos = static_cast<size_t> (static_cast<const char*> (next) - t);
        }
        if (startsWith (t, n, pos, "<!--"))
        {
            const size_t end = find (t, n, pos + 4, "-->");
            if (end == n)
                return Scan::malformed;
            pos = end + 3;
            continue;
        }
        if (startsWith (t, n, pos, "<![CDATA["))
        {
            const size_t end = find (t, n, pos + 9, "]]>");
            if (end == n)
                return Scan::malformed;
            pos = end + 3;
            continue;
        }
        if (startsWith (t, n, pos, "<?"))
        {
            // Inside an element the parser skips an instruction only as white space before markup:
            // followed by text it rolls back over it and reads it again for ever. No file of ours
            // puts one there: refused.
            if (depth > 0)
                return Scan::malformed;
            // The parser ends an instruction at its first '>', so one whose first '>' is not its
            // "?>" is read two different ways (and loops the parser): refused.
            const size_t end = find (t, n, pos + 2, ">");
            if (end == n || t[end - 1] != '?' || end < pos + 3)
                return Scan::malformed;
            pos = end + 1;
            continue;
        }
        if (startsWith (t, n, pos, "<!DOCTYPE") && ! seenRoot)
        {
            // The parser ends the declaration where its '<' and '>' balance.
            int open = 1;
            pos += 9;
            while (pos < n && open > 0)
            {
                if (t[pos] == '<')
                    ++open;
                else if (t[pos] == '>')
                    --open;
                ++pos;
            }
            if (open > 0)
                return Scan::malformed;
            continue;
        }
        if (startsWith (t, n, pos, "<!"))
            return Scan::malformed;
        if (startsWith (t, n, pos, "</"))
        {
            const size_t end = find (t, n, pos + 2, ">");
            if (end == n || depth == 0)
                return Scan::malformed;
            --depth;
            pos = end + 1;
            continue;
        }

        // A start tag: a name, then name="value" pairs, then ">" or "/>".
        seenRoot = true;
        size_t p = pos + 1;
        while (p < n && isSpace (t[p]))
            ++p;
        if (p >= n || ! isNameChar (t[p]))
            return Scan::malformed;
        while (p < n && isNameChar (t[p]))
            ++p;
        for (;;)
        {
            while (p < n && isSpace (t[p]))
                ++p;
            if (p >= n)
                return Scan::malformed;
            if (t[p] == '/' && p + 1 < n && t[p + 1] == '>')
            {
                pos = p + 2;
                break;
            }
            if (t[p] == '>')
            {
                if (++depth > deepest)
                    deepest = depth;
                if (depth > limit)
                    return Scan::tooDeep;
                pos = p + 1;
                break;
            }
            if (! isNameChar (t[p]))
                return Scan::malformed;
            while (p < n && isNameChar (t[p]))
                ++p;
            while (p < n && isSpace (t[p]))
                ++p;
            if (p >= n || t[p] != '=')
                return Scan::malformed;
            ++p;
            while (p < n && isSpace (t[p]))
                ++p;
            if (p >= n || (t[p] != '"' && t[p] != '\''))
                return Scan::malformed;
            const char quote = t[p++];
            const void* close = std::memchr (t + p, quote, n - p);
            if (close == nullptr)
                return Scan::malformed;
            const size_t closeAt = static_cast<size_t> (static_cast<const char*> (close) - t);
            if (std::memchr (t + p, '<', closeAt - p) != nullptr)
                return Scan::malformed; // not allowed in a value, and the parser would read it differently
            p = closeAt + 1;
        }
    }
    return Scan::ok;
}

void appendUtf8 (std::string& out, unsigned cp)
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

// XML allows a name once per element, but JUCE's parser keeps every repeat. Readers take the first,
// and a copy that rebuilds the list keeps only the first, so a file read and written again would lose
// the rest: the repeats are dropped here, once, where the document comes in.
void dropRepeatedAttributes (juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> pending { &root };
    std::set<juce::String> seen;
    while (! pending.empty())
    {
        auto* e = pending.back();
        pending.pop_back();
        for (auto* child = e->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            pending.push_back (child);

        const int n = e->getNumAttributes();
        if (n < 2)
            continue;
        seen.clear();
        bool repeated = false;
        for (int i = 0; i < n && ! repeated; ++i)
            repeated = ! seen.insert (e->getAttributeName (i)).second;
        if (! repeated)
            continue;
        juce::StringArray names, values;
        seen.clear();
        for (int i = 0; i < n; ++i)
            if (seen.insert (e->getAttributeName (i)).second)
            {
                names.add (e->getAttributeName (i));
                values.add (e->getAttributeValue (i));
            }
        e->removeAllAttributes();
        for (int i = 0; i < names.size(); ++i)
            e->setAttribute (juce::Identifier (names[i]), values[i]);
    }
}

// The markup reader for what the program writes itself. It follows JUCE's parser step by step on
// the part of XML it covers and stops (null) wherever that parser could read the text another way.
class PlainReader
{
public:
    PlainReader (const char* text, size_t size) : p (text), end (text + size) {}

    ~PlainReader()
    {
        for (auto& frame : frames)
            for (auto* kid : frame.kids)
                delete kid;
    }

    std::unique_ptr<juce::XmlElement> read()
    {
        if (std::memchr (p, 0, static_cast<size_t> (end - p)) != nullptr)
            return nullptr; // JUCE's parser stops at a NUL: the document would end there
        // The declaration is an instruction like any other here.
        if (! skipCommentsAndInstructions())
            return nullptr;
        if (p == end || *p != '<')
            return nullptr;

        bool open = false;
        std::unique_ptr<juce::XmlElement> root (readStartTag (open));
        if (root == nullptr)
            return nullptr;
        if (! open)
            return root;
        frames.push_back ({ root.get(), {} });
        if (! readContent())
            return nullptr;
        return root;
    }

private:
    struct Frame
    {
        juce::XmlElement* element;
        std::vector<juce::XmlElement*> kids;
    };

    struct ViewHash
    {
        size_t operator() (std::string_view v) const noexcept { return std::hash<std::string_view>() (v); }
    };

    const char* p;
    const char* const end;
    std::vector<Frame> frames;
    std::unordered_map<std::string_view, juce::Identifier, ViewHash> names;
    std::vector<const void*> attributeNames;
    std::string buffer;

    static bool isBlank (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
    static bool isNameStart (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }
    static bool isNameByte (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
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

    // A run from `open` to `close` at p (a comment, an instruction): 1 with p past it, 0 when
    // none starts here, -1 when it never ends.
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

    // Blanks, comments and processing instructions, as the parser skips them between elements.
    bool skipCommentsAndInstructions() noexcept
    {
        for (;;)
        {
            skipBlanks();
            int skipped = skipRun ("<!--", "-->");
            if (skipped == 0)
                skipped = skipRun ("<?", "?>");
            if (skipped <= 0)
                return skipped == 0;
        }
    }

    // An ASCII name at p; null when the parser would read another (a name running on into
    // characters outside ASCII) or one its elements refuse.
    const juce::Identifier* readName() noexcept
    {
        if (p == end || ! isNameStart (*p))
            return nullptr;
        const char* start = p;
        while (p < end && isNameByte (*p))
            ++p;
        if (p < end && static_cast<unsigned char> (*p) >= 0x80)
            return nullptr;
        const std::string_view key (start, static_cast<size_t> (p - start));
        auto it = names.find (key);
        if (it == names.end())
            it = names.emplace (key, juce::Identifier (juce::String::fromUTF8 (start, static_cast<int> (key.size())))).first;
        return &it->second;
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

    // A reference at p ('&'): the character it stands for, 0 when the parser would do anything else
    // with it (other names, faulty or out-of-range numbers).
    uint32_t readReference() noexcept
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
                return static_cast<unsigned char> (n.value);
            }
        if (p == end || *p != '#')
            return 0;
        ++p;
        uint64_t code = 0;
        int digits = 0;
        if (p < end && (*p == 'x' || *p == 'X'))
        {
            ++p;
            for (; p < end && *p != ';'; ++p)
            {
                const int v = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (*p)));
                if (v < 0 || ++digits > 8)
                    return 0;
                code = (code << 4) | static_cast<uint64_t> (v);
            }
        }
        else
        {
            for (; p < end && *p != ';'; ++p)
            {
                if (*p < '0' || *p > '9' || ++digits > 12)
                    return 0;
                code = code * 10 + static_cast<uint64_t> (*p - '0');
            }
        }
        if (p == end || digits == 0 || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        ++p;
        return static_cast<uint32_t> (code);
    }

    // A quoted value at p; false where the parser would read it otherwise.
    bool readValue (juce::String& value)
    {
        const char quote = *p++;
        const char* start = p;
        const char* close = static_cast<const char*> (std::memchr (p, quote, static_cast<size_t> (end - p)));
        if (close == nullptr)
            return false;
        if (std::memchr (start, '&', static_cast<size_t> (close - start)) == nullptr)
        {
            value = juce::String::fromUTF8 (start, static_cast<int> (close - start));
            p = close + 1;
            return true;
        }
        buffer.clear();
        while (p < end && *p != quote)
        {
            if (*p == '&')
            {
                const uint32_t cp = readReference();
                if (cp == 0)
                    return false;
                appendUtf8 (buffer, cp);
                continue;
            }
            buffer += *p++;
        }
        if (p == end)
            return false;
        ++p;
        value = juce::String::fromUTF8 (buffer.data(), static_cast<int> (buffer.size()));
        return true;
    }

    // A start tag at p ('<'): the element with its attributes, `open` when it has content to come.
    juce::XmlElement* readStartTag (bool& open)
    {
        ++p;
        const auto* tag = readName();
        if (tag == nullptr)
            return nullptr;
        std::unique_ptr<juce::XmlElement> element (new juce::XmlElement (*tag));
        attributeNames.clear();
        for (;;)
        {
            skipBlanks();
            if (p == end)
                return nullptr;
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
            const auto* name = readName();
            if (name == nullptr)
                return nullptr;
            skipBlanks();
            if (p == end || *p != '=')
                return nullptr;
            ++p;
            skipBlanks();
            if (p == end || (*p != '"' && *p != '\''))
                return nullptr;
            juce::String value;
            if (! readValue (value))
                return nullptr;
            // A repeated name keeps its first value, as parse keeps it.
            const void* key = name->getCharPointer().getAddress();
            if (std::find (attributeNames.begin(), attributeNames.end(), key) != attributeNames.end())
                continue;
            attributeNames.push_back (key);
            element->setAttribute (*name, value);
        }
    }

    // Character data from p up to the next element or closing tag, as the parser gathers it.
    bool readText()
    {
        buffer.clear();
        bool used = false;
        for (;;)
        {
            if (p == end)
                return false;
            const char c = *p;
            if (c == '<')
            {
                const int comment = skipRun ("<!--", "-->");
                if (comment < 0)
                    return false;
                if (comment > 0)
                    continue;
                break;
            }
            uint32_t cp = 0;
            if (c == '&')
            {
                cp = readReference();
                if (cp == 0)
                    return false;
            }
            else if (c == '\r')
            {
                ++p;
                if (p < end && *p == '\n')
                    continue;
                cp = '\n';
            }
            else
            {
                auto q = juce::CharPointer_UTF8 (p);
                cp = static_cast<uint32_t> (q.getAndAdvance());
                p = q.getAddress();
            }
            appendUtf8 (buffer, cp);
            used = used || ! juce::CharacterFunctions::isWhitespace (static_cast<juce::juce_wchar> (cp));
        }
        if (used)
            frames.back().kids.push_back (juce::XmlElement::createTextElement (
                juce::String::fromUTF8 (buffer.data(), static_cast<int> (buffer.size()))));
        return true;
    }

    void close()
    {
        auto& frame = frames.back();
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
            // Blanks and comments before markup; instructions inside elements are left to the parser.
            for (int comment = 1; comment > 0;)
            {
                skipBlanks();
                comment = skipRun ("<!--", "-->");
                if (comment < 0)
                    return false;
            }
            if (p == end)
                return false;
            if (*p != '<')
            {
                p = before;
                if (! readText())
                    return false;
                continue;
            }
            if (p + 1 < end && p[1] == '/')
            {
                // The parser closes the element at the next '>', whatever the name says.
                const char* gt = static_cast<const char*> (std::memchr (p, '>', static_cast<size_t> (end - p)));
                if (gt == nullptr)
                    return false;
                p = gt + 1;
                close();
                continue;
            }
            if (p + 1 < end && (p[1] == '!' || p[1] == '?'))
                return false;
            bool open = false;
            auto* element = readStartTag (open);
            if (element == nullptr)
                return false;
            frames.back().kids.push_back (element);
            if (open)
                frames.push_back ({ element, {} });
        }
        return true;
    }
};

void setError (juce::String* error, const juce::String& text)
{
    if (error != nullptr)
        *error = text;
}

std::unique_ptr<juce::XmlElement> parseCheckedUtf8 (const char* text, size_t size, juce::String* error)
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
    if (containsIgnoringCase (text, size, "<!entity"))
    {
        setError (error, "the file declares entities");
        return nullptr;
    }
    int deepest = 0;
    const auto scan = scanMarkup (text, size, maxNestingDepth, deepest);
    if (scan == Scan::tooDeep)
    {
        setError (error, "elements nested deeper than " + juce::String (maxNestingDepth) + " levels");
        return nullptr;
    }
    // The parser carries on after most faults, and on some of them it never returns (a processing
    // instruction left open inside an element loops it for ever), so it only ever sees markup the
    // scan accepted.
    if (scan == Scan::malformed)
    {
        setError (error, "the file is not well-formed XML");
        return nullptr;
    }
    if (auto plain = readPlainMarkup (text, size))
        return plain;
    juce::XmlDocument document (juce::String::fromUTF8 (text, static_cast<int> (size)));
    auto root = document.getDocumentElement();
    if (root != nullptr)
        dropRepeatedAttributes (*root);
    if (root == nullptr)
        setError (error, document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                                   : juce::String ("the file holds no XML element"));
    return root;
}
} // namespace

std::unique_ptr<juce::XmlElement> readPlainMarkup (const char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return nullptr;
    return PlainReader (text, size).read();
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

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, juce::String* error)
{
    if (error != nullptr)
        error->clear();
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
        return parseCheckedUtf8 (utf8.data(), utf8.size(), error);
    }
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return parseCheckedUtf8 (reinterpret_cast<const char*> (b + 3), size - 3, error);
    return parseCheckedUtf8 (reinterpret_cast<const char*> (b), size, error);
}

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, juce::String* error)
{
    if (error != nullptr)
        error->clear();
    const char* utf8 = text.toRawUTF8();
    return parseCheckedUtf8 (utf8, std::strlen (utf8), error);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* error)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        setError (error, "the file cannot be read");
        return nullptr;
    }
    return parse (bytes.getData(), bytes.getSize(), error);
}
} // namespace plektra::platform::xml
