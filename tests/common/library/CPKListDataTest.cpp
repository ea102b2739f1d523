/*
 * Small lists of library nodes are built from XML attribute texts, then sorted, searched or asked
 * for column texts, and the results are compared with orders worked out by hand. A case fills a
 * ListFixture through add or with references from createReference, calls the list through the
 * fixture's arrow operator, and reads the children back as names or pointers. Sorting rearranges
 * the children in place, so a second sort in one test starts from the order the first one left.
 * The sort attribute is a static of CPKListData, shared by all lists.
 */
#include "LibraryTestHelpers.h"

#include "common/library/CPKItemData.h"
#include "common/library/CPKListData.h"

#include <gtest/gtest.h>

#include <set>

using namespace libtest;

namespace
{
// A list of items built from attribute texts; each item's Name is its label.
struct ListFixture
{
    NodePtr list = build ("<Library/>");

    // attrs goes into the tag as raw XML, so its values must already be escaped. The appended node
    // is handed back so that a test can compare pointers or make references to it.
    CPKLibData* add (const std::string& attrs, const std::string& tag = "Item")
    {
        auto e = xml ("<" + tag + " " + attrs + "/>");
        CPKLibData* n = CPKLibData::createFromXml (e.get());
        // An element that makes no node ends the test here: GoogleTest reports the exception as a
        // failure, with the attributes in its text.
        if (n == nullptr)
            throw std::runtime_error ("not a node: " + attrs);
        return append (list.get(), n);
    }

    // The root has to be a CPKListData; for another node type the cast gives null and the call
    // through the arrow has no object.
    CPKListData* operator->() { return dynamic_cast<CPKListData*> (list.get()); }

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        // This reads the present order of the children, not the order of adding. A reference gives
        // its master's Name, so sorted references can be checked like items.
        for (auto* c : list->children)
            out.push_back (c->getXml()->getStringAttribute ("Name").toStdString());
        return out;
    }
};

using Names = std::vector<std::string>;
} // namespace

// The keys come out as -1 for neg, 0 for absent, empty, word and nan, 3 for blank3 and for 3,5
// (reading stops at the comma), 12 for 12abc and 1000 for 1e3. A value without a leading number
// therefore sorts as 0, not at one end of the list.
TEST (CPKListDataSort, NumericKeysFollowTheLeadingNumberRule)
{
    ListFixture f;
    f.add ("Type=\"Music\" Name=\"absent\"");
    f.add ("Type=\"Music\" Name=\"empty\" BPM=\"\"");
    f.add ("Type=\"Music\" Name=\"word\" BPM=\"fast\"");
    f.add ("Type=\"Music\" Name=\"12abc\" BPM=\"12abc\"");
    f.add ("Type=\"Music\" Name=\"blank3\" BPM=\" 3\"");
    f.add ("Type=\"Music\" Name=\"3,5\" BPM=\"3,5\"");
    f.add ("Type=\"Music\" Name=\"1e3\" BPM=\"1e3\"");
    f.add ("Type=\"Music\" Name=\"neg\" BPM=\"-1\"");
    f.add ("Type=\"Music\" Name=\"nan\" BPM=\"nan\"");
    f->sortByNumericAttribute ("BPM", true);
    const auto n = f.names();
    EXPECT_EQ (n.front(), "neg");
    EXPECT_EQ (n.back(), "1e3");
    EXPECT_EQ (n[n.size() - 2], "12abc");
    // Ties are compared as sets, places 1 to 4 for the zeros and 5 to 6 for the threes, so no
    // order among equal keys is demanded.
    const std::set<std::string> zeros (n.begin() + 1, n.begin() + 5);
    EXPECT_EQ (zeros, (std::set<std::string> { "absent", "empty", "word", "nan" }));
    EXPECT_EQ (std::set<std::string> (n.begin() + 5, n.begin() + 7), (std::set<std::string> { "blank3", "3,5" }));
    EXPECT_EQ (CPKListData::currentSortAttribute, "BPM");

    // As text, 10.6666667 would come before 8; as numbers, 8 comes first.
    ListFixture t;
    t.add ("Type=\"Music\" Name=\"long\" Time=\"10.6666667\"");
    t.add ("Type=\"Music\" Name=\"short\" Time=\"8\"");
    t->sortByNumericAttribute ("Time", true);
    EXPECT_EQ (t.names(), (Names { "short", "long" }));
}

// The underscore (5F) lies between the capitals (41-5A) and the small letters (61-7A). Folded to
// lower case, _under comes before apple; folded to capitals, it would come after. Digits count as
// characters, so Track 10 stands before Track 9.
TEST (CPKListDataSort, TextKeysFoldToLowerCase)
{
    ListFixture f;
    f.add ("Type=\"Music\" Name=\"Track 9\"");
    f.add ("Type=\"Music\" Name=\"Track 10\"");
    f.add ("Type=\"Music\" Name=\"_under\"");
    f.add ("Type=\"Music\" Name=\"\"");
    f.add ("Type=\"Music\" Name=\"apple\"");
    f->sortByAttribute ("Name", true);
    EXPECT_EQ (f.names(), (Names { "", "_under", "apple", "Track 10", "Track 9" }));
    f->sortByAttribute ("Name", false);
    EXPECT_EQ (f.names(), (Names { "Track 9", "Track 10", "apple", "_under", "" }));

    // effect is the beginning of effectex, and the shorter text comes first.
    ListFixture types;
    types.add ("Type=\"Music\" Name=\"m\"");
    types.add ("Type=\"EffectEx\" Name=\"x\"");
    types.add ("Type=\"Effect\" Name=\"e\"");
    types->sortByAttribute ("Type", true);
    EXPECT_EQ (types.names(), (Names { "e", "x", "m" }));

    // Dates written year first in fixed widths sort by time even as text: here the fourth
    // character decides, 7 before 8.
    ListFixture dates;
    dates.add ("Type=\"Music\" Name=\"b\" DateAdded=\"2008/05/01 16:07:50\"");
    dates.add ("Type=\"Music\" Name=\"a\" DateAdded=\"2007/12/31 23:59:59\"");
    dates->sortByAttribute ("DateAdded", true);
    EXPECT_EQ (dates.names(), (Names { "a", "b" }));
}

// Walked one UTF-16 unit at a time: a name beyond U+FFFF begins with a surrogate (D800-DFFF), so it
// comes before a name in U+E000-U+FFFF, and after one below U+D800.
TEST (CPKListDataSort, TextKeysCompareByUtf16Units)
{
    ListFixture f;
    const std::string emoji = "\xF0\x9F\x8E\xB8 guitar"; // U+1F3B8
    const std::string privateUse = "\xEE\x80\x80 mark";   // U+E000
    const std::string fullwidth = "\xEF\xBC\xA1 wide";    // U+FF21, folds to U+FF41
    const std::string hangul = "\xED\x9E\xA3 last";       // U+D7A3
    for (const auto& n : { fullwidth, privateUse, emoji, hangul })
        f.add ("Type=\"Music\" Name=\"" + n + "\"");
    f->sortByAttribute ("Name", true);
    // The first units compare as D7A3, D83C (the emoji's high surrogate), E000, FF41. Compared by
    // code point or by UTF-8 byte, the emoji would come last instead.
    EXPECT_EQ (f.names(), (Names { hangul, emoji, privateUse, fullwidth }));
    f->sortByAttribute ("Name", false);
    EXPECT_EQ (f.names(), (Names { fullwidth, privateUse, emoji, hangul }));
}

TEST (CPKListDataSort, OrderIndexRestoresTheListsOwnOrder)
{
    ListFixture f;
    // The years run against the letters: 'a' is 97, so a gets 3, b 2, c 1 and d 0, and an
    // ascending sort has to reverse the list.
    for (const char* n : { "a", "b", "c", "d" })
        f.add (std::string ("Type=\"Music\" Name=\"") + n + "\" Year=\"" + std::to_string (100 - n[0]) + "\"");
    f->sortByNumericAttribute ("Year", true);
    EXPECT_EQ (f.names(), (Names { "d", "c", "b", "a" }));
    f->sortByOrderIndex (true);
    EXPECT_EQ (f.names(), (Names { "a", "b", "c", "d" }));
    f->sortByOrderIndex (false);
    EXPECT_EQ (f.names(), (Names { "d", "c", "b", "a" }));

    ListFixture empty;
    // With nothing to move, the sort must still record its attribute, so a shortcut for empty
    // lists may not come before that step.
    empty->sortByAttribute ("Genre", true);
    EXPECT_EQ (CPKListData::currentSortAttribute, "Genre");
}

TEST (CPKListDataSort, ReferencesSortByTheirMastersAttributes)
{
    // masters is declared before user and so destroyed after it: the references go before the list
    // that holds their masters.
    ListFixture masters;
    auto* zed = masters.add ("Type=\"Music\" Name=\"zed\"");
    auto* abc = masters.add ("Type=\"Music\" Name=\"abc\"");
    ListFixture user;
    append (user.list.get(), CPKLibData::createReference (zed, juce::Uuid::null()));
    append (user.list.get(), CPKLibData::createReference (abc, juce::Uuid::null()));
    user->sortByAttribute ("Name", true);
    EXPECT_EQ (user.names(), (Names { "abc", "zed" }));
    // The reference to abc was appended second and keeps index 1 although it now stands first.
    EXPECT_EQ (user.list->children[0]->orderIndex, 1);
}

// The key is the OriginalID where there is one, else the entry's own ID: low 7f, m and copy 80,
// folder 85. IDs compare as unsigned bytes from the first on; with signed bytes 80 would be
// negative and come before 7f.
TEST (CPKListDataSort, ByOriginalIdEntriesOfOneMasterStandTogether)
{
    ListFixture f;
    auto* master = f.add ("Type=\"Music\" Name=\"m\" ID=\"" + hexOf (0x80) + "\"");
    f.add ("Type=\"Music\" Name=\"low\" ID=\"" + hexOf (0x7f) + "\"");
    f.add ("Type=\"Music\" Name=\"copy\" ID=\"" + hexOf (0x90) + "\" OriginalID=\"" + hexOf (0x80) + "\"");
    f.add ("Name=\"folder\" ID=\"" + hexOf (0x85) + "\"", "Folder");
    f.add ("Type=\"Music\" Name=\"high\" ID=\"80000000000000000000000000000000\"");
    auto* ref = append (f.list.get(), CPKLibData::createReference (master, idOf (0x01)));
    // Without an originalId the reference must still sort under its master's 80. Its own ID 01
    // would put it before low.
    ref->originalId = juce::Uuid::null();
    ref->getXml(); // reads the master's Name
    // The count is taken after the getXml call, so a change found at the end can't come from that
    // call.
    const int refCountBefore = master->getRefCount();

    f->sortByOriginalId (true);
    auto n = f.names();
    EXPECT_EQ (n.front(), "low");
    EXPECT_EQ (std::set<std::string> (n.begin() + 1, n.begin() + 4), (std::set<std::string> { "m", "copy" }));
    EXPECT_EQ (n[4], "folder");
    EXPECT_EQ (n[5], "high"); // first byte 0x80 after 0x00
    f->sortByOriginalId (false);
    n = f.names();
    EXPECT_EQ (n.front(), "high");
    EXPECT_EQ (n.back(), "low");
    EXPECT_EQ (master->getRefCount(), refCountBefore);
    for (auto* c : f.list->children)
        EXPECT_EQ (c->parent, f.list.get());
}

// The walk starts after the entry with the given ID, and the last argument lets it go on from the
// other end. Wrapping reaches the start itself last: from P it passes B, C and A, then answers P.
// An empty type accepts the very next item, while an empty array of types accepts none.
TEST (CPKListDataFind, StepsToItemsOfAType)
{
    ListFixture f;
    auto* a = f.add ("Type=\"Music\" Name=\"A\" ID=\"" + hexOf (1) + "\"");
    auto* p = f.add ("Type=\"Effect\" Name=\"P\" ID=\"" + hexOf (2) + "\"");
    auto* b = f.add ("Type=\"Music\" Name=\"B\" ID=\"" + hexOf (3) + "\"");
    auto* c = f.add ("Type=\"Music\" Name=\"C\" ID=\"" + hexOf (4) + "\"");

    // The finds all run while this table is built; the loop below only compares their answers.
    const struct { const char* what; CPKItemData* got; CPKLibData* expected; } cases[] = {
        { "next of A skips P", f->findNextItemOfType (idOf (1), "Music", false), b },
        { "next of B", f->findNextItemOfType (idOf (3), "Music", false), c },
        { "next of C, no wrap", f->findNextItemOfType (idOf (4), "Music", false), nullptr },
        { "next of C, wrap", f->findNextItemOfType (idOf (4), "Music", true), a },
        { "previous of A, no wrap", f->findPreviousItemOfType (idOf (1), "Music", false), nullptr },
        { "previous of A, wrap", f->findPreviousItemOfType (idOf (1), "Music", true), c },
        { "empty type: the very next", f->findNextItemOfType (idOf (1), "", false), p },
        { "only P is Effect: wrap back", f->findNextItemOfType (idOf (2), "Effect", true), p },
        { "only P is Effect: no wrap", f->findNextItemOfType (idOf (2), "Effect", false), nullptr },
        { "unknown ID", f->findNextItemOfType (idOf (99), "Music", true), nullptr },
        { "two types", f->findNextItemOfTypes (idOf (2), juce::StringArray ("Effect", "EffectEx"), true), p },
        { "no types", f->findNextItemOfTypes (idOf (1), juce::StringArray(), true), nullptr },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        EXPECT_EQ (static_cast<CPKLibData*> (k.got), k.expected);
    }
}

TEST (CPKListDataFind, AFolderStopsTheWalk)
{
    ListFixture f;
    f.add ("Type=\"Music\" Name=\"A\" ID=\"" + hexOf (1) + "\"");
    f.add ("Name=\"F\" ID=\"" + hexOf (2) + "\"", "Folder");
    f.add ("Type=\"Music\" Name=\"B\" ID=\"" + hexOf (3) + "\"");
    // B lies behind the folder and wrapping is on, yet the answer is null: the walk ends at the
    // folder instead of stepping over it.
    EXPECT_EQ (f->findNextItemOfType (idOf (1), "Music", true), nullptr);
    EXPECT_EQ (f->findNextItemOfType (idOf (2), "Music", true), nullptr); // a folder is no start
}

TEST (CPKListDataFind, ByOriginalId)
{
    ListFixture masters;
    auto* m = masters.add ("Type=\"Music\" Name=\"M\" ID=\"" + hexOf (0x10) + "\"");

    ListFixture f;
    f.add ("Type=\"Music\" Name=\"other\" ID=\"" + hexOf (1) + "\"");
    auto* ref = append (f.list.get(), CPKLibData::createReference (m, idOf (2)));
    auto* copy = f.add ("Type=\"Music\" Name=\"copy\" ID=\"" + hexOf (3) + "\" OriginalID=\"" + hexOf (0x20) + "\"");
    // The answer is the reference in this list, not the master, which lives in another one. The
    // item with ID 1 has no OriginalID and is found by its own ID.
    EXPECT_EQ (static_cast<CPKLibData*> (f->findItemByOriginalId (idOf (0x10))), ref);
    EXPECT_EQ (static_cast<CPKLibData*> (f->findItemByOriginalId (idOf (0x20))), copy);
    EXPECT_EQ (static_cast<CPKLibData*> (f->findItemByOriginalId (idOf (1))), f.list->children[0]);
    EXPECT_EQ (f->findItemByOriginalId (idOf (0x55)), nullptr);

    ListFixture g;
    g.add ("Name=\"F\" ID=\"" + hexOf (5) + "\"", "Folder");
    g.add ("Type=\"Music\" Name=\"I\" ID=\"" + hexOf (6) + "\" OriginalID=\"" + hexOf (5) + "\"");
    EXPECT_EQ (g->findItemByOriginalId (idOf (5)), nullptr); // the folder comes first
}

// Number and total appear together in both columns only if the total is not below the number: 3 of
// 12 and 5 of 5, but 3 alone for a total of 2. A number of 0 or none leaves the text empty. Time
// is rounded before it is split, so 59.5 gives 1:00 and not 0:60. Column names are case-sensitive:
// ID prints lower-case digits, id the attribute as written.
TEST (CPKLibDataDisplay, ColumnTexts)
{
    const struct { const char* attrs; const char* column; const char* text; } cases[] = {
        { "TrackNumber=\"3\" TotalTracks=\"12\"", "TrackNumber", "3 / 12" },
        { "TrackNumber=\"3\" TotalTracks=\"12\"", "TotalTracks", "3 / 12" },
        { "TrackNumber=\"3\" TotalTracks=\"2\"", "TrackNumber", "3" },
        { "TrackNumber=\"3\" TotalTracks=\"0\"", "TrackNumber", "3" },
        { "TrackNumber=\"3\"", "TrackNumber", "3" },
        { "TrackNumber=\"0\" TotalTracks=\"4\"", "TrackNumber", "" },
        { "TotalTracks=\"4\"", "TotalTracks", "" },
        { "TrackNumber=\"5\" TotalTracks=\"5\"", "TrackNumber", "5 / 5" },
        { "TrackNumber=\"03\" TotalTracks=\"12\"", "TrackNumber", "03 / 12" },
        { "DiscNumber=\"1\" TotalDiscs=\"2\"", "TotalDiscs", "1 / 2" },
        { "Time=\"59.5\"", "Time", "1:00" },
        { "", "Time", "0:00" },
        { "Genre=\"Rock\"", "Genre", "Rock" },
        { "", "Genre", "" },
        { "ID=\"00000000000000000000000000000ABC\"", "id", "00000000000000000000000000000ABC" },
        { "ID=\"00000000000000000000000000000ABC\"", "ID", "00000000000000000000000000000abc" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.attrs) + " / " + c.column);
        auto node = build (std::string ("<Item Type=\"Music\" ") + c.attrs + "/>");
        EXPECT_EQ (node->getDisplayText (c.column), c.text);
    }

    // A reference shows its own ID but its master's as OriginalID; a master without an OriginalID
    // shows its own ID in both columns.
    auto master = build ("<Item Type=\"Music\" ID=\"" + hexOf (7) + "\"/>");
    NodePtr ref (CPKLibData::createReference (master.get(), idOf (8)));
    EXPECT_EQ (ref->getDisplayText ("ID").toStdString(), hexOf (8));
    EXPECT_EQ (ref->getDisplayText ("OriginalID").toStdString(), hexOf (7));
    EXPECT_EQ (master->getDisplayText ("OriginalID").toStdString(), hexOf (7));
}
