#include "common/library/CPKLibraryWriter.h"

#include "common/library/CPKLibraryManagerDetail.h"
#include "platform/Processes.h"
#include "platform/XmlReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace plektra::librarydetail;

namespace
{
// Writes into the string's own storage, grown by doubling, and cuts it to what was written at the
// end: an append per attribute piece through std::string checked and moved its end each time.
class Sink
{
public:
    explicit Sink (std::string& target) : out (target)
    {
        used = out.size();
        out.resize (std::max<size_t> (out.capacity(), used + 4096));
    }
    ~Sink() { out.resize (used); }

    char* room (size_t bytes)
    {
        if (used + bytes > out.size())
            out.resize (std::max (out.size() * 2, used + bytes));
        return out.data() + used;
    }
    void advance (size_t bytes) noexcept { used += bytes; }
    // Takes back the last bytes written.
    void unput (size_t bytes) noexcept { used -= std::min (bytes, used); }
    void put (const char* text, size_t bytes)
    {
        std::memcpy (room (bytes), text, bytes);
        used += bytes;
    }
    template <size_t n>
    void put (const char (&text)[n])
    {
        put (text, n - 1);
    }
    void put (char c)
    {
        *room (1) = c;
        ++used;
    }
    void put (const juce::String& text) { put (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    void putInt (int value)
    {
        char digits[16];
        const auto end = std::to_chars (digits, digits + sizeof digits, value).ptr;
        put (digits, static_cast<size_t> (end - digits));
    }

    void putId (const juce::Uuid& id)
    {
        static constexpr char hex[] = "0123456789abcdef";
        char* to = room (32);
        const auto* bytes = id.getRawData();
        for (int i = 0; i < 16; ++i)
        {
            to[2 * i] = hex[bytes[i] >> 4];
            to[2 * i + 1] = hex[bytes[i] & 15];
        }
        used += 32;
    }

    // The text with the five characters markup uses, and the control characters (as numbered
    // references; in an attribute line ends too, which a reader would otherwise fold into spaces),
    // escaped. Other characters go as UTF-8: as a numbered reference each took up to eight bytes.
    // A sequence that is no well-formed UTF-8 (the string was made of broken bytes) goes as the
    // number the toolkit reads from it, as it always went.
    void putEscaped (const juce::String& text, bool attribute)
    {
        const auto* p = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
        const auto& kinds = attribute ? attributeKinds() : textKinds();
        for (;;)
        {
            const auto* run = p;
            while (kinds[*p] == plain)
                ++p;
            if (p > run)
                put (reinterpret_cast<const char*> (run), static_cast<size_t> (p - run));
            const auto c = *p;
            switch (kinds[c])
            {
                case end:
                    return;
                case amp: put ("&amp;"); ++p; break;
                case quot: put ("&quot;"); ++p; break;
                case lt: put ("&lt;"); ++p; break;
                case gt: put ("&gt;"); ++p; break;
                case numbered:
                    putReference (c);
                    ++p;
                    break;
                case wide:
                {
                    const size_t length = wellFormedLength (p);
                    if (length > 0)
                    {
                        put (reinterpret_cast<const char*> (p), length);
                        p += length;
                        break;
                    }
                    juce::CharPointer_UTF8 at (reinterpret_cast<const char*> (p));
                    const auto code = static_cast<juce::uint32> (at.getAndAdvance());
                    putReference (code);
                    p = reinterpret_cast<const unsigned char*> (at.getAddress());
                    break;
                }
                default: break;
            }
        }
    }

private:
    enum Kind : unsigned char { plain, end, amp, quot, lt, gt, numbered, wide };
    using Kinds = std::array<Kind, 256>;

    static Kinds makeKinds (bool attribute)
    {
        Kinds k {};
        k.fill (plain);
        for (int c = 1; c < 32; ++c)
            k[static_cast<size_t> (c)] = numbered;
        if (! attribute)
            k['\n'] = k['\r'] = plain;
        k[0] = end;
        k[127] = numbered;
        k['&'] = amp;
        k['"'] = quot;
        k['<'] = lt;
        k['>'] = gt;
        for (int c = 128; c < 256; ++c)
            k[static_cast<size_t> (c)] = wide;
        return k;
    }
    static const Kinds& attributeKinds()
    {
        static const Kinds k = makeKinds (true);
        return k;
    }
    static const Kinds& textKinds()
    {
        static const Kinds k = makeKinds (false);
        return k;
    }

    void putReference (juce::uint32 code)
    {
        char text[24];
        const int n = std::snprintf (text, sizeof text, "&#%u;", static_cast<unsigned> (code));
        put (text, static_cast<size_t> (n));
    }

    // The bytes of the well-formed UTF-8 sequence at `p` of a character a document may hold; 0 for
    // anything else (overlong forms, surrogates, beyond U+10FFFF, U+FFFE and U+FFFF).
    static size_t wellFormedLength (const unsigned char* p) noexcept
    {
        const unsigned c = p[0];
        auto follows = [p] (int i) { return (p[i] & 0xC0u) == 0x80u; };
        if (c >= 0xC2 && c <= 0xDF)
            return follows (1) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF)
        {
            if (! follows (1) || ! follows (2))
                return 0;
            const unsigned code = (c & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
                return 0;
            return 3;
        }
        if (c >= 0xF0 && c <= 0xF4)
        {
            if (! follows (1) || ! follows (2) || ! follows (3))
                return 0;
            const unsigned code = (c & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
            return code >= 0x10000 && code <= 0x10FFFF ? 4 : 0;
        }
        return 0;
    }

    std::string& out;
    size_t used = 0;
};

// "ID" and "Order" are the tree's, whatever the element says: written in the element's place of
// them, or after its other attributes when it has none (as the library's setters would add them).
struct Overrides
{
    const juce::Uuid* id = nullptr;
    int order = -1;
};

// What the writer needs of an attribute or tag name: its bytes, and whether it is "ID" or "Order"
// (in any case). A small table by the text's address answers without measuring or comparing the
// name with both again; the name is kept in the slot and compared, as a text may be freed and its
// address given to another one.
struct NameFacts
{
    const char* text = nullptr;
    size_t bytes = 0;
    bool isId = false, isOrder = false;
    char copy[24] {};
};

const NameFacts& factsOf (const juce::String& name)
{
    thread_local std::array<NameFacts, 256> table {};
    thread_local NameFacts longName;
    const char* text = name.toRawUTF8();
    auto& slot = table[(reinterpret_cast<uintptr_t> (text) >> 4) & 255];
    if (slot.text == text && std::memcmp (text, slot.copy, slot.bytes + 1) == 0)
        return slot;
    const size_t bytes = std::strlen (text);
    auto& facts = bytes < sizeof slot.copy ? slot : longName;
    facts.text = text;
    facts.bytes = bytes;
    facts.isId = name.equalsIgnoreCase ("ID");
    facts.isOrder = name.equalsIgnoreCase ("Order");
    if (&facts == &slot)
        std::memcpy (slot.copy, text, bytes + 1);
    else
        slot.text = nullptr;
    return facts;
}

void putAttributes (Sink& sink, const juce::XmlElement& e, const Overrides& overrides)
{
    bool idWritten = overrides.id == nullptr, orderWritten = overrides.order < 0;
    for (plektra::platform::xml::AttributeCursor a (e); a.valid(); a.next())
    {
        const auto& name = factsOf (a.name().toString());
        sink.put (' ');
        sink.put (name.text, name.bytes);
        sink.put ("=\"");
        if (! idWritten && name.isId)
        {
            sink.putId (*overrides.id);
            idWritten = true;
        }
        else if (! orderWritten && name.isOrder)
        {
            sink.putInt (overrides.order);
            orderWritten = true;
        }
        else
            sink.putEscaped (a.value(), true);
        sink.put ('"');
    }
    if (! idWritten)
    {
        sink.put (" ID=\"");
        sink.putId (*overrides.id);
        sink.put ('"');
    }
    if (! orderWritten)
    {
        sink.put (" Order=\"");
        sink.putInt (overrides.order);
        sink.put ('"');
    }
}

// An element and all it holds. A line ends after each element, except where text stands beside it:
// there a line end would become part of the text.
void putElement (Sink& sink, const juce::XmlElement& e, const Overrides& overrides = {})
{
    // A copy: the children's names may take the slot before the end tag is written.
    const NameFacts tag = factsOf (e.getTagName());
    sink.put ('<');
    sink.put (tag.text, tag.bytes);
    putAttributes (sink, e, overrides);
    if (e.getFirstChildElement() == nullptr)
    {
        sink.put ("/>");
        return;
    }
    sink.put ('>');
    bool lastWasText = false;
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            sink.putEscaped (child->getText(), false);
            lastWasText = true;
            continue;
        }
        if (! lastWasText)
            sink.put ('\n');
        putElement (sink, *child);
        lastWasText = false;
    }
    if (! lastWasText)
        sink.put ('\n');
    sink.put ("</");
    sink.put (tag.text, tag.bytes);
    sink.put ('>');
}

bool isOnline (const juce::XmlElement* e)
{
    return e != nullptr && e->getTagName() == "Library" && CPKXml::getString (*e, "Place") == "Online";
}

enum class Entry : unsigned char
{
    none,      // written as nothing (no data of its own or of a master)
    list,      // a folder or library inside
    reference, // its two IDs and its place
    data       // its own element
};

Entry kindOf (const CPKLibData* child)
{
    if (isList (child))
        return Entry::list;
    if (child->owner != nullptr && child->xml == nullptr)
        return Entry::reference;
    return child->getXml() != nullptr ? Entry::data : Entry::none;
}

void putList (Sink& sink, const CPKLibData& node, bool inPieces);

// The entries [from, to) of a list, each after a line end; `order` is the place of the first item
// among the list's items; `inPieces` is given on to the lists inside. Answers whether any was written.
bool putEntries (Sink& sink, const std::vector<CPKLibData*>& children, size_t from, size_t to, int order, bool inPieces)
{
    bool any = false;
    for (size_t i = from; i < to; ++i)
    {
        // The entries lie all over the memory, and a reference's ID is in its master, further
        // still: what the entries a few places ahead need is asked for early, so that the misses
        // overlap rather than follow each other.
        if (i + 16 < to)
            __builtin_prefetch (children[i + 16]);
        if (i + 8 < to)
        {
            const auto* ahead = children[i + 8];
            if (ahead->owner != nullptr)
                __builtin_prefetch (&ahead->owner->id);
            else if (ahead->xml != nullptr)
                __builtin_prefetch (ahead->xml.get());
        }
        const auto* child = children[i];
        const auto kind = kindOf (child);
        if (kind == Entry::none)
            continue;
        sink.put ('\n');
        any = true;
        if (kind == Entry::list)
            putList (sink, *child, inPieces);
        else if (kind == Entry::reference)
        {
            sink.put ("<Item ID=\"");
            sink.putId (child->id);
            sink.put ("\" OriginalID=\"");
            sink.putId (child->owner->id);
            sink.put ("\" Order=\"");
            sink.putInt (order++);
            sink.put ("\"/>");
        }
        else
            putElement (sink, *child->getXml(), { &child->id, order++ });
    }
    return any;
}

// A list of many entries is written in pieces side by side, each into its own bytes, joined in
// their order: the writing waits on the memory of entries and masters far apart, which several
// processors wait on together. Each piece's first place among the items is counted first.
bool putEntriesInPieces (Sink& sink, const std::vector<CPKLibData*>& children)
{
    constexpr size_t perPiece = 16384;
    const size_t count = children.size();
    const size_t pieces = std::clamp<size_t> (count / perPiece, 1, std::min (4, plektra::platform::processes::processorCount()));
    if (pieces < 2)
        return putEntries (sink, children, 0, count, 0, true);
    auto from = [&] (size_t k) { return count * k / pieces; };
    std::vector<int> items (pieces, 0);
    std::vector<std::string> written (pieces);
    std::vector<char> anyIn (pieces, 0);
    plektra::platform::processes::sideBySide (pieces, [&] (size_t k) {
        int n = 0;
        for (size_t i = from (k); i < from (k + 1); ++i)
        {
            const auto kind = kindOf (children[i]);
            n += kind == Entry::reference || kind == Entry::data ? 1 : 0;
        }
        items[k] = n;
    });
    std::vector<int> firstOrder (pieces, 0);
    for (size_t k = 1; k < pieces; ++k)
        firstOrder[k] = firstOrder[k - 1] + items[k - 1];
    plektra::platform::processes::sideBySide (pieces, [&] (size_t k) {
        Sink piece (written[k]);
        anyIn[k] = putEntries (piece, children, from (k), from (k + 1), firstOrder[k], false) ? 1 : 0;
    });
    bool any = false;
    for (size_t k = 0; k < pieces; ++k)
    {
        sink.put (written[k].data(), written[k].size());
        any = any || anyIn[k] != 0;
    }
    return any;
}

// A folder or library: its own attributes (its children are nodes), then its entries, each with its
// place among the entries as "Order". `inPieces`: a long list may be written in pieces side by side.
void putList (Sink& sink, const CPKLibData& node, bool inPieces)
{
    const auto* source = node.getXml();
    const juce::String tag = source != nullptr ? source->getTagName() : juce::String ("Folder");
    sink.put ('<');
    sink.put (tag);
    if (source != nullptr)
        putAttributes (sink, *source, { &node.id, -1 });
    else
    {
        sink.put (" ID=\"");
        sink.putId (node.id);
        sink.put ('"');
    }
    sink.put ('>');
    // An online library's entries are search results of this run: the file keeps the library only.
    bool any = false;
    if (! isOnline (source))
    {
        any = inPieces ? putEntriesInPieces (sink, node.children) : putEntries (sink, node.children, 0, node.children.size(), 0, false);
    }
    if (! any)
    {
        sink.unput (1);
        sink.put ("/>");
        return;
    }
    sink.put ("\n</");
    sink.put (tag);
    sink.put ('>');
}
} // namespace

namespace plektra::librarywriter
{
void appendDocument (std::string& out, const CPKLibData& root, const DocumentNotes& notes)
{
    Sink sink (out);
    sink.put ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root");
    if (notes.keptFor.isNotEmpty())
    {
        sink.put (" KeptFor=\"");
        sink.putEscaped (notes.keptFor, true);
        sink.put ("\" KeptBecause=\"");
        sink.putEscaped (notes.keptBecause, true);
        sink.put ("\" KeptErrorNumber=\"");
        sink.putInt (notes.keptErrorNumber);
        sink.put ('"');
    }
    sink.put (">\n<Version Version=\"");
    sink.putEscaped (notes.version, true);
    sink.put ("\"/>\n");
    putList (sink, root, true);
    sink.put ("\n</Root>\n");
}

void appendElement (std::string& out, const juce::XmlElement& element)
{
    Sink sink (out);
    putElement (sink, element);
}
} // namespace plektra::librarywriter
