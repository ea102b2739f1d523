#include "platform/XmlReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// The reader builds exactly the tree JUCE's parser builds from well-formed text: names, attribute
// order, references, text and its line ends, CDATA sections, what comes before the root.
TEST (XmlReader, WellFormedMarkupGivesTheTreeJucesParserGives)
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
        "<a><![CDATA[ <raw> & \r\n ]]></a>",
        "<a>x <![CDATA[]]> y<![CDATA[z]]></a>",
        "<!DOCTYPE a><a/>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a [ <!ELEMENT a ANY> ]>\n<a>1</a>",
        "<a>&#1;&#x7F;&#xFFFF;</a>",
    };
    for (const auto& text : cases)
    {
        // parse takes the byte-order mark off before it reads the text.
        const auto body = text.substr (text.rfind ("\xEF\xBB\xBF", 0) == 0 ? 3 : 0);
        juce::String error;
        auto read = parseBytes (text, &error);
        ASSERT_NE (read, nullptr) << text << ": " << error;
        expectSameTree (juceParse (body).get(), read.get(), text);
    }
}

// Names XML allows beyond ASCII are read as written.
TEST (XmlReader, NamesBeyondAsciiAreReadAsWritten)
{
    auto root = parseBytes ("<\xC3\xA9l\xC3\xA9ment \xE6\x97\xA5=\"1\"><b\xC2\xB7" "c/></\xC3\xA9l\xC3\xA9ment>");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), juce::String (juce::CharPointer_UTF8 ("\xC3\xA9l\xC3\xA9ment")));
    EXPECT_EQ (root->getStringAttribute (juce::String (juce::CharPointer_UTF8 ("\xE6\x97\xA5"))), "1");
    ASSERT_NE (root->getFirstChildElement(), nullptr);
    EXPECT_EQ (root->getFirstChildElement()->getTagName(), juce::String (juce::CharPointer_UTF8 ("b\xC2\xB7" "c")));
}

// What is not well-formed is refused, with what was wrong and the line it is on; nothing is guessed.
TEST (XmlReader, MalformedMarkupIsRefusedAndSaysWhatAndWhere)
{
    struct Case
    {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        { "<a b=\"&unknown;\"/>", "not defined" },
        { "<a>&unknown;</a>", "not defined" },
        { "<a b=\"&#;\"/>", "without digits" },
        { "<a b=\"&#x;\"/>", "without digits" },
        { "<a b=\"&#1a;\"/>", "does not end with \";\"" },
        { "<a b=\"&amp\"/>", "starts no reference" },
        { "<a b=\"&apo\xC5\xBF;\"/>", "not defined" },
        { "<a>a & b</a>", "starts no reference" },
        { "<1a/>", "without a name" },
        { "< a/>", "without a name" },
        { "<a b=1/>", "without quotes" },
        { "<a b/>", "without \"=\"" },
        { "<a \"x\"/>", "belongs to no attribute" },
        { "<a b=\"<\"/>", "\"<\" inside" },
        { "<a b=\"1\"", "left open" },
        { "<a><b></a>", "left open" },
        { "<a>x", "left open" },
        { "<a><!-- x </a>", "comment left open" },
        { "<a><![CDATA[ x </a>", "CDATA section left open" },
        { "<a><!DOCTYPE b></a>", "declaration inside" },
        { "<a><?pi?></a>", "instruction inside" },
        { "<?pi <a/>", "instruction left open" },
        { "<!DOCTYPE a <a/>", "document type left open" },
        { std::string ("<a b=\"x\0y\"/>", 12), "NUL" },
        { std::string ("<a/>\n\n<b/>\0", 12), "NUL" },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (parseBytes (c.text, &error), nullptr) << c.text;
        EXPECT_TRUE (error.startsWith ("the file is not well-formed XML (")) << c.text << ": " << error;
        EXPECT_TRUE (error.contains (c.reason)) << c.text << ": " << error;
    }
    juce::String error;
    EXPECT_EQ (parseBytes ("<Root>\n  <a>\n    <b x=\"&#x\"/>\n", &error), nullptr);
    EXPECT_TRUE (error.endsWith (", line 3)")) << error;
    for (const char* text : { "text only", "   ", "<!-- only a comment -->", "<?xml version=\"1.0\"?>" })
    {
        EXPECT_EQ (parseBytes (text, &error), nullptr) << text;
        EXPECT_EQ (error, "the file holds no XML element") << text;
    }
}

// A character reference cut off at the end of the text sent JUCE's parser one byte past its buffer;
// one that stands for no character became a replacement character. Both are faults of the text.
TEST (XmlReader, ACharacterReferenceMustEndWithItsSemicolonAndStandForACharacter)
{
    struct Case
    {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        { "<a>&#x", "does not end with \";\"" },
        { "<a>&#x41", "does not end with \";\"" },
        { "<Root>A&#x", "does not end with \";\"" },
        { "<a>&#65", "does not end with \";\"" },
        { "<a>&#", "does not end with \";\"" },
        { "<a>&", "starts no reference" },
        { "<a>&am", "starts no reference" },
        { "<a b=\"&#x41\"/>", "does not end with \";\"" },
        { "<a b=\"&#x41\";/>", "does not end with \";\"" },
        { "<a>&#99999999999;</a>", "to no character" },
        { "<a>&#x110000;</a>", "to no character" },
        { "<a>&#xFFFFFFFFFFFFFFFFFFFFFFFF41;</a>", "to no character" },
        { "<a>&#0;</a>", "to no character" },
        { "<a>&#x0000;</a>", "to no character" },
        { "<a>&#xD800;</a>", "to no character" },
        { "<a>&#57343;</a>", "to no character" },
        { "<Libraries ID=\"&#x110000;\"/>", "to no character" },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (parseBytes (c.text, &error), nullptr) << c.text;
        EXPECT_TRUE (error.contains (c.reason)) << c.text << ": " << error;
        // The same text handed over in a string, as the drag texts and online replies are.
        EXPECT_EQ (xml::parseText (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())), nullptr) << c.text;
    }
    // The last characters there are, and leading zeros, are characters.
    auto root = parseBytes ("<a b=\"&#x10FFFF;&#0000000000000000065;\">&#xE000;&#55295;</a>");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("b"), juce::String (juce::CharPointer_UTF8 ("\xF4\x8F\xBF\xBF" "A")));
    EXPECT_EQ (root->getAllSubText(), juce::String (juce::CharPointer_UTF8 ("\xEE\x80\x80\xED\x9F\xBF")));
}

// The inputs that once sent JUCE's parser past its buffer or slipped a reference to no character
// through (fuzz/regressions/xml_plain_reader) are refused, from a file as from a text.
TEST (XmlReader, InputsThatOnceFailedAreRefused)
{
    const auto folder = juce::File (juce::String ((plektra::test::sourceDir() / "fuzz" / "regressions" / "xml_plain_reader").string()));
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    EXPECT_GE (files.size(), 4);
    for (const auto& file : files)
    {
        juce::String error;
        EXPECT_EQ (xml::parseFile (file, &error), nullptr) << file.getFileName();
        EXPECT_TRUE (error.contains ("not well-formed")) << error;
        EXPECT_EQ (xml::parseText (file.loadFileAsString()), nullptr) << file.getFileName();
    }
}

// Attributes the program does not know are kept within bounds; known ones whatever their number
// and size. Each element counts its own.
TEST (XmlReader, UnknownAttributesAreKeptWithinBounds)
{
    xml::AttributeBounds bounds;
    bounds.knownLowerCaseNames = { "id", "name" };
    bounds.maxUnknownPerElement = 3;
    bounds.maxUnknownValueBytes = 8;
    const std::string text = "<Root u1=\"1\" ID=\"r\" u2=\"2\" u3=\"3\" u4=\"4\" NAME=\"0123456789\" u5=\"5\" long=\"012345678\""
                             " short=\"&#x10FFFF;&#x10FFFF;\"><Item v1=\"1\" v2=\"2\" v3=\"3\" v4=\"4\" name=\"x\"/></Root>";
    juce::String error, dropped;
    auto root = xml::parse (text.data(), text.size(), &error, &bounds, &dropped);
    ASSERT_NE (root, nullptr) << error;
    juce::StringArray kept;
    for (int i = 0; i < root->getNumAttributes(); ++i)
        kept.add (root->getAttributeName (i) + "=" + root->getAttributeValue (i));
    // "short" is 8 bytes once its references are read, so it stays; it is the fourth unknown one,
    // beyond the three of the bound, and goes.
    EXPECT_EQ (kept.joinIntoString (" "), "u1=1 ID=r u2=2 u3=3 NAME=0123456789");
    ASSERT_NE (root->getFirstChildElement(), nullptr);
    EXPECT_EQ (root->getFirstChildElement()->getNumAttributes(), 4);
    EXPECT_EQ (root->getFirstChildElement()->getStringAttribute ("name"), "x");
    EXPECT_TRUE (dropped.contains ("4 unknown attribute(s) beyond the first 3 of an element (first in <Root>)")) << dropped;
    EXPECT_TRUE (dropped.contains ("1 unknown attribute(s) whose value is longer than 8 bytes")) << dropped;

    // Without bounds everything is kept, and nothing is said.
    root = xml::parse (text.data(), text.size(), &error, nullptr, &dropped);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumAttributes(), 9);
    EXPECT_TRUE (dropped.isEmpty());
}

// Each distinct name read used to become a toolkit Identifier, whose pool puts each new one in
// place in one sorted array: a million distinct attribute names on a root (12 MB) held the library's
// load for over four minutes, and the same million spread over many elements would too. Names are
// now made only for what is kept, and unknown names beyond the bound are dropped and told; tag
// names never go into the pool.
TEST (XmlReader, ManyDifferentNamesAreReadAtOnceAndUnknownOnesBeyondTheirBoundDropped)
{
    xml::AttributeBounds bounds;
    bounds.knownLowerCaseNames = { "id" };
    bounds.maxUnknownNames = 3;
    // u1, u2 and u4 are the first three different unknown names, in the order of the text: they
    // stay wherever they come again, and u3, u5 and u6 go.
    const std::string text = "<Root u1=\"1\" id=\"r\" u2=\"2\" u4=\"4\"><A u3=\"3\" u5=\"5\" u1=\"x\"/><B ID=\"b\" u6=\"6\" u2=\"y\"/></Root>";
    juce::String error, dropped;
    auto root = xml::parse (text.data(), text.size(), &error, &bounds, &dropped);
    ASSERT_NE (root, nullptr) << error;
    EXPECT_EQ (root->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Root u1=\"1\" id=\"r\" u2=\"2\" u4=\"4\"><A u1=\"x\"/><B ID=\"b\" u2=\"y\"/></Root>");
    EXPECT_TRUE (dropped.contains ("3 unknown attribute(s) named unlike the first 3 different unknown names of the file")) << dropped;

    const struct
    {
        const char* shape;
        int elements, namesEach;
    } rows[] = { { "on the root", 1, 1000000 }, { "over many elements", 2000, 500 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.shape);
        std::string doc = "<Root>";
        for (int e = 0, n = 0; e < row.elements; ++e)
        {
            doc += "<Item ID=\"" + std::to_string (e) + "\"";
            for (int i = 0; i < row.namesEach; ++i, ++n)
                doc += " a" + std::to_string (n) + "=\"1\"";
            doc += "/>";
        }
        doc += "</Root>";
        xml::AttributeBounds defaults;
        defaults.knownLowerCaseNames = { "id" };
        const auto began = std::chrono::steady_clock::now();
        auto read = xml::parse (doc.data(), doc.size(), &error, &defaults, &dropped);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
        ASSERT_NE (read, nullptr) << error;
        EXPECT_LT (seconds, 20.0);
        std::printf ("%s: %.2f MB read in %.2f s\n", row.shape, doc.size() / 1e6, seconds);
        EXPECT_EQ (read->getNumChildElements(), row.elements);
        int kept = 0;
        for (auto* item : read->getChildIterator())
        {
            EXPECT_TRUE (item->hasAttribute ("ID"));
            kept += item->getNumAttributes() - 1;
        }
        // The first element keeps as many as one element may hold, the names after the bound go.
        EXPECT_EQ (kept, std::min ({ row.elements * row.namesEach, defaults.maxUnknownNames, row.elements == 1 ? defaults.maxUnknownPerElement : 1 << 30 }));
        EXPECT_FALSE (dropped.isEmpty());
    }

    // Tag names went into the same pool: 300,000 different ones (2.9 MB) took 85 s. They are all
    // kept, each element under its own name.
    std::string doc = "<Root>";
    for (int e = 0; e < 300000; ++e)
        doc += "<t" + std::to_string (e) + "/>";
    doc += "</Root>";
    const auto began = std::chrono::steady_clock::now();
    auto read = xml::parse (doc.data(), doc.size(), &error, &bounds);
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    ASSERT_NE (read, nullptr) << error;
    EXPECT_LT (seconds, 20.0);
    std::printf ("different tag names: %.2f MB read in %.2f s\n", doc.size() / 1e6, seconds);
    ASSERT_EQ (read->getNumChildElements(), 300000);
    EXPECT_TRUE (read->getChildElement (299999)->hasTagName ("t299999"));
    EXPECT_EQ (read->getChildByName ("t123456"), read->getChildElement (123456));
}

// The attribute list is walked and built in one pass, in its order.
TEST (XmlReader, AttributeCursorAndAppenderWalkTheListOnce)
{
    juce::XmlElement e ("e");
    {
        xml::AttributeAppender appender (e);
        for (int i = 0; i < 5000; ++i)
            appender.append (juce::Identifier ("a" + juce::String (i)), juce::String (i));
    }
    e.setAttribute ("late", "x");
    xml::AttributeAppender more (e);
    more.append ("last", "y");
    int n = 0;
    for (xml::AttributeCursor a (e); a.valid(); a.next(), ++n)
    {
        if (n < 5000)
        {
            EXPECT_EQ (a.name().toString(), "a" + juce::String (n));
            EXPECT_EQ (a.value(), juce::String (n));
        }
    }
    EXPECT_EQ (n, 5002);
    EXPECT_EQ (e.getAttributeName (5000), "late");
    EXPECT_EQ (e.getStringAttribute ("last"), "y");
    auto copy = xml::copyWithoutChildren (e);
    EXPECT_TRUE (copy.isEquivalentTo (&e, false));
}

// Documents put together at random from the pieces the reader covers and some it refuses: what it
// reads is what JUCE's parser reads.
TEST (XmlReader, GeneratedDocumentsReadAsJucesParserReadsThem)
{
    const char* const texts[] = { "plain", "Beyonc\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "&amp;", "&LT;", "&#65;", "&#x1F3B8;",
                                  "a&quot;b", "&apos;", " ", "\r\n", "\r", "\t", "&bogus;", "&#0;", "\xC2\xA0", ">" };
    const char* const names[] = { "Item", "Library", "Folder", "ID", "Name", "x", "a.b", "n-1", "_u", "ns:t" };
    juce::Random random (20261219);
    int read = 0;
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

        juce::String error;
        auto viaParse = parseBytes (doc, &error);
        if (viaParse == nullptr)
        {
            EXPECT_FALSE (error.isEmpty()) << doc;
            continue;
        }
        ++read;
        expectSameTree (juceParse (doc).get(), viaParse.get(), doc);
    }
    // A good share of them is read: much of the comparison above is the reader's.
    EXPECT_GT (read, 600);
}

namespace
{
// The size above which an element's children are read in pieces, for the length of a test.
struct PieceSize
{
    explicit PieceSize (size_t bytes) : before (xml::getLargeElementBytes()) { xml::setLargeElementBytes (bytes); }
    ~PieceSize() { xml::setLargeElementBytes (before); }
    size_t before;
};

// A list of many children under a few levels, with what may trick a cut into a wrong place: the
// children's tag in comments, in CDATA, in text and deeper down, text between children, a short
// element with many children before a long one, and `tail` inside the last child.
std::string manyChildren (int count, const std::string& tail = {})
{
    std::string doc = "<?xml version=\"1.0\"?>\n<Root><Version Version=\"1\"/><Libraries><Folder Name=\"Local\">"
                      "<Library Name=\"Short\"><Item ID=\"s1\"/><Item ID=\"s2\"/></Library><Library Name=\"Long\">\n";
    for (int i = 0; i < count; ++i)
    {
        doc += "  <Item ID=\"" + std::to_string (i) + "\" Name=\"Song &amp; " + std::to_string (i % 7) + "\"";
        switch (i % 9)
        {
            case 0: doc += "><Item Deeper=\"1\"/><Item Deeper=\"2\"><Item/></Item></Item>\n"; break;
            case 1: doc += "/>\n  <!-- <Item ID=\"in a comment\"/> -->\n"; break;
            case 2: doc += "/><![CDATA[<Item ID=\"cdata\"/>]]>\n"; break;
            case 3: doc += "/>text &lt;Item between\n"; break;
            case 4: doc += " Other='a>Item'/>\n"; break;
            default: doc += "/>\n"; break;
        }
    }
    doc += "  <Item Last=\"1\">" + tail + "</Item>\n</Library><Library Name=\"After\"><Item ID=\"a\"/></Library></Folder></Libraries></Root>\n";
    return doc;
}
} // namespace

// However a large element's children are cut into pieces, the tree (and a refusal's reason and
// line) is the one reading in one go gives: pieces that start in a comment, in CDATA or deeper down
// are not taken, and the rest are joined in order.
TEST (XmlReader, ALargeElementReadInPiecesGivesTheTreeOfOneGo)
{
    const std::string docs[] = {
        manyChildren (4000),
        manyChildren (4000, "<Unclosed>"),      // refused at the end
        manyChildren (4000, "<a b=\"<\"/>"),     // refused in the last piece
        manyChildren (30),                        // too short for pieces
    };
    for (const auto& doc : docs)
    {
        juce::String oneGoError, piecesError;
        std::unique_ptr<juce::XmlElement> oneGo, pieces;
        {
            PieceSize whole (size_t (1) << 40);
            oneGo = parseBytes (doc, &oneGoError);
        }
        for (size_t bytes : { size_t (1000), size_t (20000), size_t (100000) })
        {
            PieceSize small (bytes);
            pieces = parseBytes (doc, &piecesError);
            EXPECT_EQ (piecesError, oneGoError) << bytes;
            ASSERT_EQ (pieces == nullptr, oneGo == nullptr) << bytes;
            if (oneGo != nullptr)
            {
                EXPECT_EQ (pieces->toString(), oneGo->toString()) << bytes;
            }
        }
    }
    // Unknown attributes beyond their bounds go, and are told, as in one go.
    PieceSize small (1000);
    auto bounded = std::make_unique<xml::AttributeBounds>();
    bounded->maxUnknownPerElement = 1;
    juce::String dropped, droppedInPieces;
    std::string doc = manyChildren (3000);
    auto a = xml::parse (doc.data(), doc.size(), nullptr, bounded.get(), &droppedInPieces);
    {
        PieceSize whole (size_t (1) << 40);
        auto b = xml::parse (doc.data(), doc.size(), nullptr, bounded.get(), &dropped);
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (a->toString(), b->toString());
    }
    EXPECT_EQ (droppedInPieces, dropped);
    EXPECT_FALSE (dropped.isEmpty());
}
