#include "common/panes/library/CPKFolderView.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "common/panes/player/CPKPlayerTransportPane.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"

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
        auto shown = sortedMasterIdsOf (view);
        for (int i = 0; i < 200 && shown != expected; ++i)
        {
            pump (10);
            shown = sortedMasterIdsOf (view);
        }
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
            EXPECT_EQ (view->getEmptyListText(), CMBXResource::instance()->getString ("ListView_DataNotFound"));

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
