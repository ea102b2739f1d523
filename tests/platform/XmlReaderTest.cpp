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
