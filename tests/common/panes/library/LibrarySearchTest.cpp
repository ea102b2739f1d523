#include "common/panes/library/CPKFolderView.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "common/panes/player/CPKPlayerTransportPane.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"

#include <clocale>
#include <string>

namespace
{
juce::StringArray sortedMasterIdsOf (CPKLocalListViewBase& view)
{
    juce::StringArray ids;
    for (int row = 0; row < view.getNumRows(); ++row)
        if (auto* entry = view.getRowItem (row))
            ids.add ((entry->owner != nullptr ? entry->owner->id : entry->id).toString());
    ids.sort (false);
    return ids;
}

struct LibrarySearch : LibraryBrowserFixture
{
    juce::StringArray expectedRows (const juce::String& nodeId, const juce::String& text)
    {
        const auto oracle = runPython ({ script ("search_oracle.py"), libraryFile.getFullPathName(), nodeId, text });
        EXPECT_EQ (oracle.exitCode, 0) << oracle.output;
        auto rows = juce::StringArray::fromLines (oracle.output.trim());
        rows.removeEmptyStrings();
        return rows;
    }

    // Runs the message loop until the view shows `expected` (the search thread answers on its own time).
    static juce::StringArray waitForRows (CPKLocalListViewBase& view, const juce::StringArray& expected)
    {
        juce::StringArray shown;
        plektra::test::waitUntil ([&] { return (shown = sortedMasterIdsOf (view)) == expected; }, plektra::test::waitSeconds,
                                  [] { pump (10); });
        return shown;
    }
};
} // namespace

// The text reaches the search manager as the user types it; the view filters through the real
// search thread, comparing the names of the songs its entries stand for, and every row comes back
// when the text is cleared.
TEST_F (LibrarySearch, TypedTextFiltersListsAndFoldersAsPythonReadsTheFile)
{
    struct Case
    {
        const char* nodeId;
        const char* text;
    };
    const juce::String list0 = listId (0);
    const Case cases[] = { { list0.toRawUTF8(), "love" },        { list0.toRawUTF8(), "APPLE" },
                           { list0.toRawUTF8(), "  night  moon" }, { list0.toRawUTF8(), "no-such-word" },
                           { generatedFolder, "river" },           { generatedFolder, "eclair zebra" } };
    auto* search = CPKSearchManager::instance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.nodeId) + " \"" + c.text + "\"");
        auto* shownNode = node (c.nodeId);
        ASSERT_NE (shownNode, nullptr);
        library->setSelectedLibrary (shownNode, false);
        std::unique_ptr<CPKLocalListViewBase> view;
        if (juce::String (c.nodeId) == generatedFolder)
            view = std::make_unique<CPKFolderView> (shownNode);
        else
            view = std::make_unique<CPKLocalLibraryView> (shownNode, juce::Uuid::null());
        view->setSize (800, 400);
        const auto everything = sortedMasterIdsOf (*view);
        ASSERT_GT (everything.size(), 0);

        CPKPlayerTransportPane strip;
        auto& field = strip.getSearchField();
        field.showInPlaceEditor();
        auto* editor = field.getInPlaceEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (c.text, true);
        pump();
        EXPECT_EQ (search->getSearchText(), c.text);

        const auto expected = expectedRows (c.nodeId, c.text);
        EXPECT_LT (expected.size(), everything.size());
        EXPECT_EQ (waitForRows (*view, expected), expected);
        if (expected.isEmpty())
        {
            EXPECT_EQ (view->getEmptyListText(), CMBXResource::instance()->getString ("ListView_DataNotFound"));
        }

        editor->setText ({}, true);
        pump();
        EXPECT_EQ (waitForRows (*view, everything), everything);
        field.hideInPlaceEditor (true);
    }
}

// The copy a search looks through: the master's names under the entry's own identity, in list order.
TEST_F (LibrarySearch, SearchCopyCarriesTheMastersAttributesUnderTheEntrysIds)
{
    auto* list = node (listId (1));
    ASSERT_NE (list, nullptr);
    auto copy = CPKLocalListViewBase::makeSearchCopy (*library, list);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getTagName(), "Library");
    EXPECT_EQ (copy->getStringAttribute ("Place"), "Local");
    ASSERT_EQ (copy->getNumChildElements(), (int) list->children.size());
    int order = 0;
    for (auto* item : copy->getChildIterator())
    {
        auto* entry = list->children[(size_t) order];
        ASSERT_NE (entry->owner, nullptr);
        EXPECT_EQ (item->getStringAttribute ("ID"), entry->id.toString());
        EXPECT_EQ (item->getStringAttribute ("OriginalID"), entry->owner->id.toString());
        EXPECT_EQ (item->getIntAttribute ("Order", -1), order);
        EXPECT_EQ (item->getStringAttribute ("Name"), entry->owner->getXml()->getStringAttribute ("Name"));
        EXPECT_EQ (item->getStringAttribute ("Artist"), entry->owner->getXml()->getStringAttribute ("Artist"));
        ++order;
    }
    EXPECT_EQ (CPKLocalListViewBase::makeSearchCopy (*library, nullptr), nullptr);

    // Made on the search thread: the source keeps the list alive until it goes, and a copy that is
    // told to stop gives nothing rather than part of the list.
    const auto references = list->getRefCount();
    {
        auto source = CPKLocalListViewBase::makeSearchSource (*library, list);
        EXPECT_EQ (list->getRefCount(), references + 1);
        auto made = source ([] { return false; });
        ASSERT_NE (made, nullptr);
        EXPECT_EQ (made->getNumChildElements(), copy->getNumChildElements());
        EXPECT_EQ (source ([] { return true; }), nullptr);
    }
    EXPECT_EQ (list->getRefCount(), references);
    EXPECT_FALSE (CPKLocalListViewBase::makeSearchSource (*library, nullptr));
}

// A search looks at the items where they are and copies only what it finds: its answer is the
// one the copy of every item gave, scanned with juce::String::containsIgnoreCase per searched
// attribute, in the same order and with the same places, for plain and accented words, scripts
// with case other than Latin and texts that fold to nothing in common.
TEST_F (LibrarySearch, AnswersFromItemsInPlaceAreTheAnswersOfTheWholeCopy)
{
    auto* allMusic = library->findMasterLibrary ("Music");
    auto* list = node (listId (0));
    ASSERT_NE (allMusic, nullptr);
    ASSERT_NE (list, nullptr);
    const char* const names[][2] = {
        { "\xc3\x89" "clair \xc3\x9c" "ber Stra\xc3\x9f" "e", "Beyonc\xc3\xa9" },
        { "\xce\xa3\xce\x9f\xce\xa6\xce\x8a\xce\x91", "\xce\xbc\xcf\x80\xce\xac\xce\xbd\xcf\x84\xce\xb1" },
        { "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 night", "\xc4\xb0stanbul" },
        { "\xe6\x97\xa5\xe6\x9c\xac love", "\xc7\x85ungla" },
    };
    int n = 0;
    for (const auto& name : names)
    {
        juce::XmlElement e ("Item");
        e.setAttribute ("Type", "Music");
        e.setAttribute ("ID", juce::String::toHexString (0x7e000 + n++).paddedLeft ('0', 32));
        e.setAttribute ("Name", juce::String::fromUTF8 (name[0]));
        e.setAttribute ("Artist", juce::String::fromUTF8 (name[1]));
        e.setAttribute ("Genre", n % 2 == 0 ? "Blues" : "Live blues");
        library->addItemFromXml (&e, list, { false, false });
    }

    auto reference = [] (const juce::XmlElement& copy, const juce::String& text) {
        const auto words = CPKSearchXmlTree::splitWords (text);
        juce::StringArray found;
        for (auto* item : copy.getChildIterator())
        {
            bool all = true;
            for (const auto& word : words)
            {
                bool any = false;
                for (const char* attribute : { "Artist", "Name", "Album", "SongName", "Genre" })
                    any = any || item->getStringAttribute (attribute).containsIgnoreCase (word);
                all = all && any;
            }
            if (! all)
                continue;
            juce::XmlElement answerItem (*item);
            answerItem.setAttribute ("Place", copy.getStringAttribute ("Place"));
            found.add (answerItem.toString (juce::XmlElement::TextFormat().singleLine()));
        }
        return found;
    };

    const char* const texts[] = { "love", "APPLE", "  night  moon", "no-such-word", "river night", "e",
                                  "\xc3\xa9" "clair", "\xc3\x89" "CLAIR \xc3\xbc" "ber", "STRASSE", "stra\xc3\x9f" "e",
                                  "beyonc\xc3\x89", "\xcf\x83\xce\xbf\xcf\x86", "\xce\x9c\xce\xa0\xce\x86",
                                  "\xd0\xbc\xd0\x9e\xd0\xa1", "istanbul", "\xc4\xb0STANBUL", "\xe6\x97\xa5\xe6\x9c\xac",
                                  "\xc7\x84UNG", "\xc7\x86ungla", "live BLUES" };
    const juce::Uuid id;
    // Upper case is the C library's: ASCII only in the "C" locale, every script in a UTF-8 one.
    const std::string previous = std::setlocale (LC_CTYPE, nullptr);
    for (const char* locale : { "C", "C.UTF-8" })
    for (auto* source : { allMusic, list })
    {
        SCOPED_TRACE (locale);
        ASSERT_NE (std::setlocale (LC_CTYPE, locale), nullptr);
        if (std::string (locale) != "C")
        {
            EXPECT_EQ (juce::CharacterFunctions::toUpperCase (0x3c3), 0x3a3); // the folding is really there
        }
        auto whole = CPKLocalListViewBase::makeSearchCopy (*library, source);
        ASSERT_NE (whole, nullptr);
        // Every song of the copy names the entry it is (a list's reference, not its master), the
        // master it stands for and its place among the entries, as the tree holds them.
        std::vector<CPKLibData*> entries;
        for (auto* entry : source->children)
            if (dynamic_cast<CPKItemData*> (entry) != nullptr && entry->getXml() != nullptr)
                entries.push_back (entry);
        ASSERT_EQ ((size_t) whole->getNumChildElements(), entries.size());
        int place = 0;
        for (auto* item : whole->getChildIterator())
        {
            const auto* entry = entries[(size_t) place];
            EXPECT_EQ (item->getStringAttribute ("ID"), entry->id.toString());
            EXPECT_EQ (item->getStringAttribute ("OriginalID"), entry->getEffectiveOriginalId().toString());
            EXPECT_EQ (item->getStringAttribute ("Order"), juce::String (place));
            ++place;
        }
        for (const char* t : texts)
        {
            const auto text = juce::String::fromUTF8 (t);
            SCOPED_TRACE (text);
            auto scanned = CPKLocalListViewBase::makeSearchSource (*library, source, text) ([] { return false; });
            ASSERT_NE (scanned, nullptr);
            auto answer = CPKSearchXmlTree::search (text, *scanned, id);
            juce::StringArray got;
            for (auto* item : answer->getChildIterator())
                got.add (item->toString (juce::XmlElement::TextFormat().singleLine()));
            const auto expected = reference (*whole, text);
            EXPECT_EQ (got, expected);
            // The copy holds what matches and nothing else.
            EXPECT_EQ (scanned->getNumChildElements(), expected.size());
            // The list view's own copy: each match its entry's ID and place alone, and the list made
            // from it holds the same items, in the same order, as the list made from the whole copies.
            auto lean = CPKLocalListViewBase::makeSearchSource (*library, source, text, true) ([] { return false; });
            ASSERT_NE (lean, nullptr);
            ASSERT_EQ (lean->getNumChildElements(), scanned->getNumChildElements());
            auto* whole = scanned->getFirstChildElement();
            for (auto* item : lean->getChildIterator())
            {
                EXPECT_EQ (item->getNumAttributes(), 2);
                EXPECT_EQ (item->getStringAttribute ("ID"), whole->getStringAttribute ("ID"));
                EXPECT_EQ (item->getStringAttribute ("Order"), whole->getStringAttribute ("Order"));
                whole = whole->getNextElement();
            }
            const auto itemsOf = [this] (const juce::XmlElement& copy) {
                std::vector<std::pair<juce::Uuid, juce::Uuid>> items;
                auto* made = library->createLibraryFromXml (copy);
                for (auto* entry : made->children)
                {
                    items.emplace_back (entry->id, entry->getEffectiveOriginalId());
                    // Each row stands for the item a look-up of its ID from the root finds.
                    auto* looked = library->findItem (entry->id, {}, nullptr, true);
                    EXPECT_TRUE (looked != nullptr && looked->getXml() == entry->getXml());
                }
                library->releaseItem (made);
                return items;
            };
            EXPECT_EQ (itemsOf (*lean), itemsOf (*scanned));
        }
    }
    std::setlocale (LC_CTYPE, previous.c_str());
}
