#include "platform/XmlReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace xml = plektra::platform::xml;

namespace
{
std::unique_ptr<juce::XmlElement> parseBytes (const std::string& bytes, juce::String* error = nullptr)
{
    return xml::parse (bytes.data(), bytes.size(), error);
}

std::string nested (int depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

std::string utf16 (const std::u16string& text, bool bigEndian)
{
    std::string out = bigEndian ? std::string ("\xFE\xFF") : std::string ("\xFF\xFE");
    for (char16_t c : text)
    {
        const char hi = static_cast<char> (c >> 8), lo = static_cast<char> (c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}
} // namespace

TEST (XmlReader, ReadsUtf8WithOrWithoutMarkAndUtf16InBothByteOrders)
{
    const std::u16string text = u"<Libraries Name=\"J\u00fcrgen \U0001F3B8\"><Library/></Libraries>";
    const std::string utf8 = "<Libraries Name=\"J\xc3\xbcrgen \xf0\x9f\x8e\xb8\"><Library/></Libraries>";
    for (const auto& bytes : { utf8, "\xEF\xBB\xBF" + utf8, utf16 (text, false), utf16 (text, true) })
    {
        juce::String error;
        auto root = parseBytes (bytes, &error);
        ASSERT_NE (root, nullptr) << error;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (root->getTagName(), "Libraries");
        EXPECT_EQ (root->getStringAttribute ("Name"), juce::String (juce::CharPointer_UTF8 ("J\xc3\xbcrgen \xf0\x9f\x8e\xb8")));
        EXPECT_EQ (root->getNumChildElements(), 1);
    }
}

TEST (XmlReader, RefusesBrokenTextAndSaysWhy)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        { "cut multi-byte sequence", std::string ("<a b=\"\xc3\"/>"), "not valid UTF-8" },
        { "sequence cut at the end", std::string ("<a/>\xe2\x82"), "not valid UTF-8" },
        { "overlong form", std::string ("<a b=\"\xc0\xaf\"/>"), "not valid UTF-8" },
        { "encoded surrogate", std::string ("<a b=\"\xed\xa0\x80\"/>"), "not valid UTF-8" },
        { "above U+10FFFF", std::string ("<a b=\"\xf4\x90\x80\x80\"/>"), "not valid UTF-8" },
        { "UTF-16 of odd length", utf16 (u"<a/>", false) + "x", "not valid UTF-16" },
        { "unpaired UTF-16 surrogate", utf16 (u"<a b=\"\xd800\"/>", true), "not valid UTF-16" },
        { "empty", std::string(), "empty" },
        { "entity declarations", std::string ("<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]><a>&e;</a>"), "entities" },
        { "not XML", std::string ("<a><b></b>"), "" },
        // The parser alone never returned from this one (found by fuzzing an import's reader).
        { "instruction left open inside an element",
          std::string ("<?xml?>\n<!DOCTYPE pli\"ion=\"1.0\">\n<d><?0\">\n<d\tarra?>\n\ten"), "not well-formed" },
        // Nor from an instruction followed by text inside an element (found by fuzzing the online
        // client's replies).
        { "instruction before text inside an element", std::string ("<r><?a<?>x</r>"), "not well-formed" },
        { "closed instruction before text", std::string ("<r><?a?> x</r>"), "not well-formed" },
        { "instruction and comment before text", std::string ("<r><?a?><!--c-->x</r>"), "not well-formed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_EQ (parseBytes (c.bytes, &error), nullptr);
        EXPECT_FALSE (error.isEmpty());
        EXPECT_TRUE (error.contains (c.reason)) << error;
    }
}

TEST (XmlReader, RefusesNestingDeeperThanAnyFileOfOursBeforeParsing)
{
    // At the limit the document reads; one level more and it is refused, however deep it goes:
    // the parser would recurse once per level and run out of stack.
    auto root = parseBytes (nested (xml::maxNestingDepth));
    ASSERT_NE (root, nullptr);
    int depth = 1;
    for (auto* e = root->getFirstChildElement(); e != nullptr; e = e->getFirstChildElement())
        ++depth;
    EXPECT_EQ (depth, xml::maxNestingDepth);

    for (int levels : { xml::maxNestingDepth + 1, 20000, 200000 })
    {
        SCOPED_TRACE (levels);
        juce::String error;
        EXPECT_EQ (parseBytes (nested (levels), &error), nullptr);
        EXPECT_EQ (error, "elements nested deeper than 256 levels");
    }
    // Empty elements, comments, CDATA and attribute values holding '>' nest nothing.
    const std::string flat = "<r>" + nested (10000, "<e x=\"a>b\"/><!-- <c> --><![CDATA[<d>]]>", "") + "</r>";
    EXPECT_NE (parseBytes (flat), nullptr);
}

TEST (XmlReader, MarkupThatHidesItsNestingFromAScanIsRefused)
{
    // The parser carries on after faults; a scan that trusted them would count less than it nests.
    const std::string deep = nested (5000);
    const std::string tricks[] = {
        std::string ("<r x=\"</r>\">") + deep + "</r>",              // a close tag inside a value
        std::string ("<r x=\"<!--\">") + deep + "<!-- --></r>",       // a comment opened in a value
        std::string ("<r \"x\">") + deep + "</r>",                    // a stray quote in a tag
        std::string ("<r x=y>") + deep + "</r>",                      // a value without quotes
        std::string ("<r>") + nested (5000, "<a", ">") + "</r>",      // tags without ends
        std::string ("<r><!DOCTYPE x ") + deep + "></r>",             // a declaration inside the root
    };
    for (const auto& bytes : tricks)
    {
        juce::String error;
        EXPECT_EQ (parseBytes (bytes, &error), nullptr) << bytes.substr (0, 30);
        EXPECT_FALSE (error.isEmpty());
    }
}

TEST (XmlReader, ARepeatedAttributeKeepsItsFirstValue)
{
    auto root = parseBytes ("<Item Name=\"first\" Type=\"Effect\" Name=\"second\"><Amp Model=\"1\" Model=\"2\" model=\"3\"/></Item>");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumAttributes(), 2);
    EXPECT_EQ (root->getStringAttribute ("Name"), "first");
    EXPECT_EQ (root->getAttributeName (1), "Type");
    auto* amp = root->getChildByName ("Amp");
    ASSERT_NE (amp, nullptr);
    EXPECT_EQ (amp->getNumAttributes(), 2); // names differing in case are different names to XML
    EXPECT_EQ (amp->getStringAttribute ("Model"), "1");
}

TEST (XmlReader, FilesAndTextGoThroughTheSameChecks)
{
    const auto folder = juce::File (juce::String (plektra::test::freshDir ("xmlreader").string()));
    juce::String error;
    EXPECT_EQ (xml::parseFile (folder.getChildFile ("missing.xml"), &error), nullptr);
    EXPECT_EQ (error, "the file cannot be read");

    const auto deepFile = folder.getChildFile ("deep.xml");
    const auto deep = nested (100000);
    ASSERT_TRUE (deepFile.replaceWithData (deep.data(), deep.size()));
    EXPECT_EQ (xml::parseFile (deepFile, &error), nullptr);
    EXPECT_TRUE (error.contains ("nested")) << error;

    EXPECT_EQ (xml::parseText (juce::String (nested (1000)), &error), nullptr);
    EXPECT_TRUE (error.contains ("nested")) << error;
    auto ok = xml::parseText ("<a b=\"1\"/>", &error);
    ASSERT_NE (ok, nullptr);
    EXPECT_TRUE (error.isEmpty());
}

namespace
{
// JUCE's own parser on the same text: the reader must give the elements it gives.
std::unique_ptr<juce::XmlElement> juceParse (const std::string& text)
{
    juce::XmlDocument document (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    return document.getDocumentElement();
}

void expectSameTree (const juce::XmlElement* expected, const juce::XmlElement* actual, const std::string& text)
{
    ASSERT_EQ (expected == nullptr, actual == nullptr) << text;
    if (expected == nullptr)
        return;
    EXPECT_TRUE (expected->isEquivalentTo (actual, false)) << text << "\nJUCE:   " << expected->toString().toStdString()
                                                           << "\nreader: " << actual->toString().toStdString();
    EXPECT_EQ (expected->toString(), actual->toString()) << text;
}
} // namespace

// Markup as the program writes it goes through the program's own reader, which must build exactly
// the tree JUCE's parser builds: names, attribute order, references, text and its line ends.
TEST (XmlReader, PlainMarkupGivesTheTreeJucesParserGives)
{
    const std::string cases[] = {
        "<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Libraries ID=\"1\"/></Root>\n",
        "\xEF\xBB\xBF<a b='1'/>",
        "<!-- before --><?other instruction?>\n <a x=\"1\"y=\"2\"   z = '3' />",
        "<a b=\"&amp;&lt;&gt;&quot;&apos;\" c=\"&AMP;&Lt;&#65;&#x42;&#X263a;&#128512;&#0065;\"/>",
        "<a b=\"it's\" c='say \"hi\"' d=\"x > y\" e=\"\"/>",
        "<a b=\"line\none\r\ntwo\tthree\"/>",
        "<a b=\"Beyonc\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB8\"/>",
        "<a>text</a>",
        "<a>  lead and trail  <b/>  middle &amp; more\r\nnext\rlast <c/>   </a>",
        "<a> <!-- note --> <b/> x<!-- inside -->y </a>",
        "<a>&#32;&#x20;</a>",
        "<a>\xC2\xA0</a>",
        "<a>\xE3\x80\x80<b/></a>",
        "<a><b><c><d e=\"1\"/></c></b></a>",
        "<a><b></wrong><c/></a>",
        "<a  ><b\t/><c\n></c   ></a>",
        "<ns:a x.y-z_1=\"v\" _u=\"w\"/>",
        "<a/> trailing text <b/>",
        "<a b=\"1\" b=\"2\" c=\"3\" B=\"4\"/>",
    };
    for (const auto& text : cases)
    {
        // parse takes the byte-order mark off before any parser sees the text.
        const auto body = text.substr (text.rfind ("\xEF\xBB\xBF", 0) == 0 ? 3 : 0);
        auto plain = xml::readPlainMarkup (body.data(), body.size());
        ASSERT_NE (plain, nullptr) << text;
        auto expected = juceParse (body);
        if (text.find ("b=\"2\"") != std::string::npos)
        {
            // JUCE keeps a repeat; the program keeps the first only, as parse always did.
            EXPECT_EQ (plain->getNumAttributes(), 3);
            EXPECT_EQ (plain->getStringAttribute ("b"), "1");
            EXPECT_EQ (plain->getStringAttribute ("B"), "4");
            continue;
        }
        expectSameTree (expected.get(), plain.get(), text);
        expectSameTree (expected.get(), parseBytes (text).get(), text);
    }
}

// What the reader leaves to JUCE's parser: parse still gives the tree JUCE gives, or its error.
TEST (XmlReader, MarkupOutsideThePlainFormIsLeftToJucesParser)
{
    const std::string cases[] = {
        "<a><![CDATA[ <raw> & ]]></a>",
        "<!DOCTYPE a><a/>",
        "<a b=\"&unknown;\"/>",
        "<a b=\"&#;\"/>",
        "<a b=\"&#x110000;\"/>",
        "<a b=\"&#xD800;\"/>",
        "<a b=\"&#1a;\"/>",
        "<a b=\"&amp\"/>",
        "<a b=\"&apo\xC5\xBF;\"/>",
        "<\xC3\xA9l\xC3\xA9ment/>",
        "<a \xC3\xA9=\"1\"/>",
        "<1a/>",
        "<a b=1/>",
        "<a><b></a>",
        "< a/>",
        "<a>x",
        "text only",
        std::string ("<a b=\"x\0y\"/>", 12),
    };
    for (const auto& text : cases)
    {
        EXPECT_EQ (xml::readPlainMarkup (text.data(), text.size()), nullptr) << text;
        juce::String error;
        auto viaParse = parseBytes (text, &error);
        if (viaParse == nullptr)
        {
            EXPECT_FALSE (error.isEmpty()) << text;
            continue;
        }
        expectSameTree (juceParse (text).get(), viaParse.get(), text);
    }
}

// Documents put together at random from the pieces the reader covers and some it leaves alone:
// whichever reads them, parse gives what JUCE's parser gives.
TEST (XmlReader, GeneratedDocumentsReadAsJucesParserReadsThem)
{
    const char* const texts[] = { "plain", "Beyonc\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "&amp;", "&LT;", "&#65;", "&#x1F3B8;",
                                  "a&quot;b", "&apos;", " ", "\r\n", "\r", "\t", "&bogus;", "&#0;", "\xC2\xA0", ">" };
    const char* const names[] = { "Item", "Library", "Folder", "ID", "Name", "x", "a.b", "n-1", "_u", "ns:t" };
    juce::Random random (20261219);
    int readPlainly = 0;
    for (int n = 0; n < 2000; ++n)
    {
        std::string doc = random.nextBool() ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
        std::vector<std::string> open;
        auto word = [&] { return std::string (texts[random.nextInt ((int) std::size (texts))]); };
        auto name = [&] { return std::string (names[random.nextInt ((int) std::size (names))]); };
        auto startTag = [&] (bool selfClosing) {
            std::string t = "<" + name();
            const int attributes = random.nextInt (4);
            for (int i = 0; i < attributes; ++i)
            {
                const char quote = random.nextBool() ? '"' : '\'';
                std::string value;
                for (int k = random.nextInt (4); k > 0; --k)
                    value += word();
                t += std::string (random.nextBool() ? " " : "\n  ") + "a" + std::to_string (i) + "=" + quote + value + quote;
            }
            return t + (selfClosing ? "/>" : ">");
        };
        doc += startTag (false);
        open.push_back ("x");
        for (int steps = random.nextInt (30); steps > 0 && ! open.empty(); --steps)
        {
            switch (random.nextInt (7))
            {
                case 0: doc += startTag (true); break;
                case 1: doc += startTag (false); open.push_back ("x"); break;
                case 2: doc += "</" + name() + ">"; open.pop_back(); break;
                case 3: doc += word(); break;
                case 4: doc += "<!-- " + word() + " -->"; break;
                case 5: doc += random.nextBool() ? "\n  " : " "; break;
                default: if (random.nextInt (10) == 0) doc += "<![CDATA[" + word() + "]]>"; break;
            }
        }
        for (; ! open.empty(); open.pop_back())
            doc += "</x>";

        if (xml::readPlainMarkup (doc.data(), doc.size()) != nullptr)
            ++readPlainly;
        juce::String error;
        auto viaParse = parseBytes (doc, &error);
        auto expected = juceParse (doc);
        if (viaParse == nullptr)
        {
            // Refused by the checks before any parser: JUCE's parser is not asked.
            EXPECT_FALSE (error.isEmpty()) << doc;
            continue;
        }
        expectSameTree (expected.get(), viaParse.get(), doc);
    }
    // A good share of them is plain markup: much of the comparison above is the reader's.
    EXPECT_GT (readPlainly, 600);
}
