/*
 * Pins down how stored XML is read and written: numbers come from the front of a text, names match
 * without regard to case, and bytes must be valid UTF-8 before they parse. The last test walks the
 * built-in templates and looks up their attribute names in storedFileBounds(). The locale test
 * changes a process-wide setting and puts it back at its end.
 */
#include "common/library/CPKXml.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <clocale>

TEST (CPKXml, IntegersAreTheLeadingNumberOfTheText)
{
    // Numbers beyond the int range clamp to its ends, and "0x10" stops at the x and gives 0. The
    // lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
    const struct { const char* text; int value; } cases[] = {
        { "12", 12 }, { "12.7", 12 }, { "  -3", -3 }, { "+4x", 4 }, { "abc", 0 }, { "", 0 },
        { "0x10", 0 }, { "99999999999", 2147483647 }, { "-99999999999", -2147483647 - 1 }, { "\t7", 7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (CPKXml::parseInt (c.text), c.value);
    }
}

TEST (CPKXml, RealsAreReadInTheCLocaleWhateverTheUserSettings)
{
    // A locale with a decimal comma must not change how stored numbers read or write.
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the text behind the returned
    // pointer.
    const std::string saved = previous != nullptr ? previous : "C";
    const auto comma = plektra::test::commaDecimalLocale();
    ASSERT_FALSE (comma.empty()) << "no locale with a decimal comma could be built (localedef, package locales)";
    ASSERT_NE (std::setlocale (LC_NUMERIC, comma.c_str()), nullptr);
    // Makes sure the comma is really in force; otherwise the checks below would prove nothing
    // about it.
    ASSERT_STREQ (std::localeconv()->decimal_point, ",");

    // "3,5" reads as 3, since the comma ends the number even while the locale uses it as decimal
    // point.
    const struct { const char* text; double value; } cases[] = {
        { "0.649999976", 0.649999976 }, { "3,5", 3.0 }, { "1e3", 1000.0 }, { " 12abc", 12.0 },
        { "x1", 0.0 }, { "", 0.0 }, { "-2.5", -2.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_DOUBLE_EQ (CPKXml::parseDouble (c.text), c.value);
    }
    // 0.65f is really about 0.649999976158, which nine significant digits turn into this text.
    // Whole numbers such as 50.0 get no decimal point.
    EXPECT_EQ (CPKXml::formatReal (0.65f), "0.649999976");
    EXPECT_EQ (CPKXml::formatReal (50.0), "50");
    EXPECT_EQ (CPKXml::formatReal (-9.5), "-9.5");

    // Without this, tests that run later in the same process would inherit the decimal comma.
    std::setlocale (LC_NUMERIC, saved.c_str());
}

TEST (CPKXml, BooleansLookAtTheFirstNonBlankCharacter)
{
    for (const char* yes : { "1", "true", "T", "yes", "Y", "  1" })
        EXPECT_TRUE (CPKXml::parseBool (yes)) << yes;
    // "on" and "2" are false although they might look like a yes, and the 1 in "x1" does not count
    // because x comes first.
    for (const char* no : { "0", "false", "", "2", "on", "x1" })
        EXPECT_FALSE (CPKXml::parseBool (no)) << no;
}

TEST (CPKXml, AttributeNamesMatchIgnoringCaseAndKeepTheirPlace)
{
    juce::XmlElement e ("Amp");
    e.setAttribute ("model", "3");
    e.setAttribute ("Param1", "1");

    EXPECT_EQ (CPKXml::getInt (e, "Model"), 3);
    EXPECT_TRUE (CPKXml::hasAttribute (e, "MODEL"));

    CPKXml::setInt (e, "MODEL", 7);
    // Still two attributes: the update reused "model" and did not add a second one spelled
    // "MODEL".
    ASSERT_EQ (e.getNumAttributes(), 2);
    EXPECT_EQ (e.getAttributeName (0), "model"); // stored name and position kept
    EXPECT_EQ (e.getAttributeValue (0), "7");
    EXPECT_EQ (e.getAttributeName (1), "Param1");

    CPKXml::setDouble (e, "Param2", 0.5);
    // A name with no match is appended in the caller's spelling.
    EXPECT_EQ (e.getAttributeName (2), "Param2");

    CPKXml::removeAttribute (e, "PARAM1");
    EXPECT_FALSE (CPKXml::hasAttribute (e, "Param1"));
    EXPECT_EQ (e.getNumAttributes(), 2);
}

TEST (CPKXml, ChildLookupIgnoresCaseAndTextNodes)
{
    // The lower-case child stands first and wins over the exact spelling after it, so Module is 2,
    // not 3.
    auto e = juce::parseXML ("<Item>text<routing Module=\"2\"/><Routing Module=\"3\"/></Item>");
    ASSERT_NE (e, nullptr);
    auto* r = CPKXml::getChild (*e, "Routing");
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (CPKXml::getInt (*r, "Module"), 2);
    EXPECT_EQ (CPKXml::getChild (*e, "Missing"), nullptr);
}

TEST (CPKXml, DocumentsFromOutsideMustBeWellFormedUtf8)
{
    // The failing names hold a lead byte with no follower, a three-byte sequence cut after two,
    // and a five-byte form that UTF-8 does not allow. The literal is split after \x1c because the
    // hex escape would otherwise take in the 0.
    const struct { std::string bytes; bool parses; } cases[] = {
        { "<Item Type=\"Music\" Name=\"Caf\xC3\xA9\"/>", true },
        { "<Item Name=\"\xE2\x82\xAC\"/>", true },
        // Broken multi-byte sequences made JUCE's parser read past its buffer.
        { std::string ("<Library><Item Type=\"Effect\" Name=\x1c" "0\"/></Item>\xff\xff\xff\xff\xff\xff\xff\x0ar9>\x0a"), false },
        { "<Item Name=\"\xC3\"/>", false },
        { "<Item Name=\"\xE2\x82\"/>", false },
        { "<Item Name=\"\xF8\x88\x80\x80\x80\"/>", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        EXPECT_EQ (CPKXml::parseDocument (c.bytes.data(), c.bytes.size()) != nullptr, c.parses);
    }
    // The same four-byte character passes whole and fails when its last byte is cut off.
    EXPECT_TRUE (CPKXml::isWellFormedUtf8 ("\xF0\x9F\x8E\xB8", 4));
    EXPECT_FALSE (CPKXml::isWellFormedUtf8 ("\xF0\x9F\x8E", 3));
}

// Every attribute the program's own templates and presets hold is known to the bounds of the files it
// keeps: a long one of them (a description, a path) is never dropped as a newer version's.
TEST (CPKXml, EveryAttributeOfTheBuiltInTemplatesIsKnown)
{
    CMBXResource resources;
    const auto& known = CPKXml::storedFileBounds().knownLowerCaseNames;
    int seen = 0;
    for (const char* name : { "Preferences_Template", "Libraries2_Template", "GuitarProgram_Template", "SieveProgram_Template",
                              "PresetGuitarPrograms", "PresetSievePrograms", "PresetRhythmPatterns", "Audition_Template" })
    {
        auto root = resources.loadXml (name, "xml");
        ASSERT_NE (root, nullptr) << name;
        // The stack holds plain pointers into the tree that root owns, so root has to outlive the
        // walk.
        std::vector<const juce::XmlElement*> pending { root.get() };
        while (! pending.empty())
        {
            const auto* e = pending.back();
            // Popped before the children are pushed; afterwards the back of the stack would be a
            // child.
            pending.pop_back();
            // The known names are in lower case, so each name is lowered before the lookup.
            for (int i = 0; i < e->getNumAttributes(); ++i, ++seen)
                EXPECT_EQ (known.count (e->getAttributeName (i).toLowerCase().toStdString()), 1u)
                    << name << ": " << e->getTagName() << " " << e->getAttributeName (i);
            for (auto* child : e->getChildIterator())
                pending.push_back (child);
        }
    }
    // Guards against a walk that finds next to nothing and passes without having checked much.
    EXPECT_GT (seen, 100);
}
