/*
 * Checks how a drag's text is turned into a library item, from the raw bytes to the item's id and
 * kind. Two tests run tables of texts through `parseLibraryItems`, where a null root means
 * refusal, and read an accepted root through `itemOf`. The encoding and size check, `isSoundText`,
 * is also tested by itself. The tests share no state, so their order does not matter.
 */
#include "common/panes/marker/CPKMarkerDragText.h"

#include <gtest/gtest.h>

#include <string>

namespace md = plektra::markerdrag;

// One checked item, or nothing: the table of what a drag text may carry.
TEST (MarkerDragText, ParsesExactlyOneCheckedItem)
{
    // 32 hex digits in both letter cases; the refused rows below use 33 digits, or a final "g"
    // that is no hex digit.
    const juce::String id = "0123456789abcdef0123456789ABCDEF";
    const juce::String item = "<Item ID=\"" + id + "\" Type=\"Sieve_200\" Name=\"n\"/>";
    struct Case
    {
        juce::String text;
        bool accepted;
    };
    // Accepted with or without the XML declaration, but the root's name, the item's tag and the
    // count of one must all match. The comment row adds 66,000 characters of filler to an item
    // that passes without it.
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LibraryItems>" + item + "</LibraryItems>", true },
        { "<LibraryItems>" + item + "</LibraryItems>", true },
        { "<LibraryItems>" + item + item + "</LibraryItems>", false },
        { "<LibraryItems></LibraryItems>", false },
        { "<Items>" + item + "</Items>", false },
        { "<LibraryItems><Thing ID=\"" + id + "\"/></LibraryItems>", false },
        { "<LibraryItems><Item ID=\"" + id + "0\"/></LibraryItems>", false },
        { "<LibraryItems><Item ID=\"0123456789abcdef0123456789abcdeg\"/></LibraryItems>", false },
        { "<LibraryItems><Item/></LibraryItems>", false },
        { "<!DOCTYPE LibraryItems><LibraryItems>" + item + "</LibraryItems>", false },
        { "<LibraryItems>" + item + "<!--" + juce::String::repeatedString ("-x", 33000) + "--></LibraryItems>", false },
        { "", false },
        { "PlayerDisplayMarkerLinePane", false },
        { "<LibraryItems>" + item, false },
    };
    for (const auto& c : cases)
    {
        auto root = md::parseLibraryItems (c.text);
        // The message is cut to 80 characters because one row is over 66,000 long.
        EXPECT_EQ (root != nullptr, c.accepted) << c.text.substring (0, 80);
        if (root != nullptr)
        {
            // Compared as `Uuid` values, so the letter case of the digits plays no part.
            EXPECT_EQ (md::itemId (*md::itemOf (root.get())), juce::Uuid (id));
        }
    }
}

// The bytes a drag from another program may carry, alone and inside an otherwise good item's name:
// only well-formed UTF-8 is read; overlong forms, surrogates, code points past U+10FFFF, stray and
// cut-off sequences make the text carry no item.
TEST (MarkerDragText, OnlyWellFormedUtf8CarriesAnItem)
{
    // Made as JUCE makes a dropped text: the bytes kept as they are.
    const auto raw = [] (const std::string& bytes) {
        return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        juce::juce_wchar decoded; // 0: refused
    };
    // For example, C3 A9 gives 3 * 64 + 0x29 = 0xE9, while C0 AF gives 0x2F, which fits in one
    // byte and is therefore overlong. ED 9F BF and ED A0 80 are neighbours on either side of the
    // surrogates' start, U+D7FF and U+D800.
    const Case cases[] = {
        { "two bytes", "\xC3\xA9", 0xE9 },
        { "three bytes", "\xE2\x82\xAC", 0x20AC },
        { "four bytes", "\xF0\x9F\x8E\xB8", 0x1F3B8 },
        { "highest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF },
        { "last before the surrogates", "\xED\x9F\xBF", 0xD7FF },
        { "overlong slash", "\xC0\xAF", 0 },
        { "overlong in three bytes (the fuzzer's)", "\xE0\x89\x9A", 0 },
        { "overlong in four bytes", "\xF0\x80\x80\xAF", 0 },
        { "high surrogate", "\xED\xA0\x80", 0 },
        { "low surrogate", "\xED\xBF\xBF", 0 },
        { "past U+10FFFF", "\xF4\x90\x80\x80", 0 },
        { "lead byte F5", "\xF5\x80\x80\x80", 0 },
        { "stray continuation", "\x80", 0 },
        { "three cut to two", "\xE2\x82", 0 },
        { "four cut to three", "\xF0\x9F\x8E", 0 },
    };
    const juce::String id = "0123456789abcdef0123456789abcdef";
    for (const auto& c : cases)
    {
        EXPECT_EQ (md::isSoundText (raw (c.bytes)), c.decoded != 0) << c.what;
        // The "b" after the bytes is no continuation byte, so a cut-off sequence stays cut off
        // inside the name.
        const auto text = raw ("\n <LibraryItems><Item ID=\"" + id.toStdString() + "\" Type=\"Effect\" Name=\"a" + c.bytes
                               + "b\"/></LibraryItems>");
        auto root = md::parseLibraryItems (text);
        ASSERT_EQ (root != nullptr, c.decoded != 0) << c.what;
        if (root != nullptr)
        {
            // Compares the decoded character too, so a text accepted but misread fails.
            EXPECT_EQ (md::itemOf (root.get())->getStringAttribute ("Name"), "a" + juce::String::charToString (c.decoded) + "b") << c.what;
        }
    }
    // The limit is on the bytes the text holds.
    const std::string item = "<LibraryItems><Item ID=\"" + id.toStdString() + "\"/></LibraryItems>";
    // Padded with spaces to exactly the limit, which still passes; one byte more is refused.
    EXPECT_TRUE (md::isSoundText (raw (item + std::string ((size_t) md::maxDescriptionBytes - item.size(), ' '))));
    EXPECT_FALSE (md::isSoundText (raw (item + std::string ((size_t) md::maxDescriptionBytes - item.size() + 1, ' '))));
}

// Kinds are matched with regard to case, and a type that is neither guitar nor sieve gives `none`.
TEST (MarkerDragText, ProgramKinds)
{
    EXPECT_EQ (md::programKindOf ("Effect"), md::ProgramKind::guitar);
    EXPECT_EQ (md::programKindOf ("EffectEx"), md::ProgramKind::guitar);
    EXPECT_EQ (md::programKindOf ("Sieve"), md::ProgramKind::sieve);
    EXPECT_EQ (md::programKindOf ("Sieve_200"), md::ProgramKind::sieve);
    EXPECT_EQ (md::programKindOf ("effect"), md::ProgramKind::none);
    EXPECT_EQ (md::programKindOf ("Music"), md::ProgramKind::none);
}
