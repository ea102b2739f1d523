#include "platform/XmlReader.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <set>
#include <string>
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

bool containsIgnoringCase (const char* text, size_t size, const char* what) noexcept
{
    const size_t n = std::strlen (what);
    for (size_t i = 0; i + n <= size; ++i)
    {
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
            ++pos;
            continue;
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
            while (p < n && t[p] != quote)
            {
                if (t[p] == '<')
                    return Scan::malformed; // not allowed in a value, and the parser would read it differently
                ++p;
            }
            if (p >= n)
                return Scan::malformed;
            ++p;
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

bool isWellFormedUtf8 (const void* data, size_t size) noexcept
{
    const auto* p = static_cast<const unsigned char*> (data);
    size_t i = 0;
    while (i < size)
    {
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
