#include "common/panes/marker/CPKMarkerDragText.h"

#include <gtest/gtest.h>

namespace md = plektra::markerdrag;

// One checked item, or nothing: the table of what a drag text may carry.
TEST (MarkerDragText, ParsesExactlyOneCheckedItem)
{
    const juce::String id = "0123456789abcdef0123456789ABCDEF";
    const juce::String item = "<Item ID=\"" + id + "\" Type=\"Sieve_200\" Name=\"n\"/>";
    struct Case
    {
        juce::String text;
        bool accepted;
    };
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
        EXPECT_EQ (root != nullptr, c.accepted) << c.text.substring (0, 80);
        if (root != nullptr)
        {
            EXPECT_EQ (md::itemId (*md::itemOf (root.get())), juce::Uuid (id));
        }
    }
}

TEST (MarkerDragText, ProgramKinds)
{
    EXPECT_EQ (md::programKindOf ("Effect"), md::ProgramKind::guitar);
    EXPECT_EQ (md::programKindOf ("EffectEx"), md::ProgramKind::guitar);
    EXPECT_EQ (md::programKindOf ("Sieve"), md::ProgramKind::sieve);
    EXPECT_EQ (md::programKindOf ("Sieve_200"), md::ProgramKind::sieve);
    EXPECT_EQ (md::programKindOf ("effect"), md::ProgramKind::none);
    EXPECT_EQ (md::programKindOf ("Music"), md::ProgramKind::none);
}
