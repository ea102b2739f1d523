// The online view against the HTTPS stand-in of the online service: its states, local hits first,
// the status bar's switch, late answers, downloads, picking, and what a save keeps of the results.

#include "common/library/CPKFXData.h"
#include "common/online/CPKAccountValidator.h"
#include "common/online/CPKOnLineRequest.h"
#include "common/panes/library/CPKOnlineLibraryView.h"
#include "common/panes/library/CPKLocalListViewBase.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/common/gui/ScreenInput.h"
#include "tests/common/online/OnlineTestServer.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"

#include <cctype>
#include <filesystem>
#include <optional>

namespace
{
// One server for the whole run, in a folder of the process's own home (which the test main removes):
// the first call comes before the fixture points PLEKTRA_HOME at the test's own folder.
OnlineTestServer& onlineServer()
{
    static OnlineTestServer s (true, "library-online-server");
    return s;
}

struct OnlineLibraryView : LibraryBrowserFixture
{
    CPKLibData* onlineNode = nullptr;

    void SetUp() override
    {
        // The account record must not land in a keyring of the machine the tests run on.
        unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        unsetenv ("XDG_RUNTIME_DIR");
        ASSERT_TRUE (onlineServer().isRunning());
        LibraryBrowserFixture::SetUp();
        auto* prefs = CPKPreferences::instance();
        prefs->setStringValue ("PlektraNet", "Settings", "Endpoint", onlineServer().endpoint());
        prefs->setStringValue ("PlektraNet", "Settings", "CAFile", onlineServer().caFile());
        CPKOnLineRequest::setLimits ({ 2000, 3000 });
        onlineServer().setScript (R"({"account": {"user": "guitarist", "digest": "356a192b7913b04c54574d18c28d46e6395428ab"}})");
        onlineServer().clearLog();
        onlineNode = node (CPKLibraryManager::topHitId);
        ASSERT_NE (onlineNode, nullptr);
        library->setSelectedLibrary (onlineNode, false);
        CPKAccountValidator::getInstance();
    }
    void TearDown() override
    {
        CPKOnlineLibraryView::duplicateQuestion() = {};
        pump();
        CPKAccountValidator::releaseInstance();
        CPKOnLineRequest::setLimits ({});
        LibraryBrowserFixture::TearDown();
    }

    void logIn()
    {
        std::optional<int> status;
        CPKAccountValidator::instance()->validate ("guitarist", "1", [&] (int s) { status = s; });
        ASSERT_TRUE (pumpUntil ([&] { return status.has_value(); }));
        ASSERT_EQ (*status, CAccountValidator::statusValid);
    }

    static bool pumpUntil (const std::function<bool()>& condition, int seconds = 20)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) seconds * 1000;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pump (5);
        }
        return true;
    }

    // A guitar program of the user's named "Program 7 mine", which a search for "mine" finds.
    CPKLibData* addLocalProgram()
    {
        juce::XmlElement e ("Item");
        e.setAttribute ("Type", "Effect");
        e.setAttribute ("ID", juce::Uuid().toString());
        e.setAttribute ("Name", "Program 7 mine");
        return library->addItemFromXml (&e, library->findMasterLibrary ("Effect"), { false, false });
    }

    static juce::StringArray rowNames (CPKOnlineLibraryView& view)
    {
        juce::StringArray names;
        for (int row = 0; row < view.getNumRows(); ++row)
            names.add (view.getRowXml (row)->getStringAttribute ("Name") + "@" + view.getRowXml (row)->getStringAttribute ("Place"));
        return names;
    }
    int requestsTo (const char* path)
    {
        int n = 0;
        for (auto& r : onlineServer().requests())
            n += r["path"].toString().endsWith (path) ? 1 : 0;
        return n;
    }
};
} // namespace

// Waiting, results and no results; the top hits without text, a search with the user's matching
// programs first, the switch that leaves them out and searches again, and an answer without items.
// The stand-in service answers every search with its three programs "Program 1" to "Program 3".
TEST_F (OnlineLibraryView, StatesLocalHitsFirstAndTheSwitch)
{
    auto* mine = addLocalProgram();
    ASSERT_NE (mine, nullptr);
    auto* prefs = CPKPreferences::instance();
    prefs->setIntValue ("PlektraNet", "Search", "MaxSearchResults", 7);
    onlineServer().setScript (R"({"routes": {"/api/v1_0_0_0/search/tophit/index.aspx": {"delay_ms": 400}}})");
    CPKOnlineLibraryView view (onlineNode, {});
    view.setSize (800, 400);
    pump (50);
    EXPECT_TRUE (view.isSearching());
    EXPECT_EQ (view.getEmptyListText(), CMBXResource::instance()->getString ("ListView_AccessingPlektraOnline"));
    ASSERT_TRUE (pumpUntil ([&] { return view.getNumRows() == 3; }));
    EXPECT_FALSE (view.isSearching());
    EXPECT_TRUE (view.getEmptyListText().isEmpty());
    ASSERT_EQ (requestsTo ("/search/tophit/index.aspx"), 1);
    EXPECT_TRUE (onlineServer().requests()[0]["rawQuery"].toString().contains ("=7")) << onlineServer().requests()[0]["rawQuery"].toString();

    auto* search = CPKSearchManager::instance();
    search->setSearchText ("mine");
    // The new request starts when its message arrives; until then the top hits stay.
    ASSERT_TRUE (pumpUntil ([&] { return view.isSearching(); }));
    ASSERT_TRUE (pumpUntil ([&] { return ! view.isSearching() && view.getNumRows() > 0; }));
    pump (50);
    // The service answers with its three programs whatever the text; the user's match comes first,
    // as a reference to the user's own program (whose element carries no Place).
    EXPECT_EQ (rowNames (view), juce::StringArray ({ "Program 7 mine@", "Program 1@Online", "Program 2@Online", "Program 3@Online" }))
        << rowNames (view).joinIntoString (", ");
    EXPECT_EQ (view.getRowItem (0)->getMaster(), mine);

    // The switch stores its state and searches again for the same text.
    auto& toggle = view.getStatusBar()->getToggle();
    EXPECT_TRUE (toggle.getToggleState());
    toggle.setToggleState (false, juce::dontSendNotification);
    view.getStatusBar()->buttonClicked (&toggle);
    EXPECT_EQ (prefs->getIntValue ("PlektraNet", "Search", "SearchInLocal", -1), 0);
    EXPECT_EQ (search->getSearchText(), "mine");
    // The online half comes from the manager's cache at once: the rows are the sign.
    const juce::StringArray onlineOnly ({ "Program 1@Online", "Program 2@Online", "Program 3@Online" });
    EXPECT_TRUE (pumpUntil ([&] { return ! view.isSearching() && rowNames (view) == onlineOnly; })) << rowNames (view).joinIntoString (", ");

    onlineServer().setScript (R"({"routes": {"/api/v1_0_0_0/search/index.aspx": {"body": "<plektra_api version=\"1.0.0.0\"><search status=\"200\"><results/></search></plektra_api>"}}})");
    search->setSearchText ("nothing here");
    ASSERT_TRUE (pumpUntil ([&] { return view.isSearching(); }));
    ASSERT_TRUE (pumpUntil ([&] { return ! view.isSearching(); }));
    pump (50);
    EXPECT_EQ (view.getNumRows(), 0);
    EXPECT_EQ (view.getEmptyListText(), CMBXResource::instance()->getString ("ListView_DataNotFound"));
    search->setSearchText ({});
}

// An answer that comes for a request that a newer one replaced is not shown.
TEST_F (OnlineLibraryView, ALateOlderAnswerDoesNotReplaceANewerOne)
{
    CPKOnlineLibraryView view (onlineNode, {});
    view.setSize (800, 400);
    ASSERT_TRUE (pumpUntil ([&] { return view.getNumRows() == 3; }));
    juce::XmlElement older ("Library");
    auto* item = older.createNewChildElement ("Item");
    item->setAttribute ("Type", "Effect");
    item->setAttribute ("ID", juce::Uuid().toString());
    item->setAttribute ("Name", "stale");
    item->setAttribute ("Place", "Online");
    view.searchResultsReady (CPKSearchManager::instance(), &older, juce::Uuid());
    pump (100);
    EXPECT_FALSE (rowNames (view).contains ("stale@Online"));
    EXPECT_EQ (view.getNumRows(), 3);
}

// Get Info over several rows of the service explains itself; double click applies an online program
// (after the login) without adding it to the library; a song in an answer never becomes a row. A
// save keeps no result in the library file.
TEST_F (OnlineLibraryView, PickingAppliesOnlyProgramsAndSavesKeepNoResults)
{
    logIn();
    CPKOnlineLibraryView view (onlineNode, {});
    view.setSize (800, 400);
    ASSERT_TRUE (pumpUntil ([&] { return view.getNumRows() == 3; }));
    // Get Info over two rows of the service explains why it shows nothing, in a box with a text.
    juce::SparseSet<int> two;
    two.addRange ({ 0, 2 });
    view.getTable()->setSelectedRows (two, juce::dontSendNotification);
    view.showInfoForSelection();
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, CMBXResource::instance()->getString ("AlertDialogWindow_GetInfoOnlineSelection_Title"));
    EXPECT_TRUE (dialogs.messages[0].message.isNotEmpty());

    const auto programs = library->findMasterLibrary ("Effect")->children.size();
    view.pickRow (1);
    auto current = CPKEffectManager::instance()->holdCurrentGuitarProgram();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->id, view.getRowItem (1)->getMaster()->id);
    EXPECT_EQ (library->findMasterLibrary ("Effect")->children.size(), programs);

    juce::XmlElement answer ("Library");
    auto* song = answer.createNewChildElement ("Item");
    song->setAttribute ("Type", "Music");
    song->setAttribute ("ID", juce::Uuid().toString());
    song->setAttribute ("Name", "a song");
    view.takeSearchResults (&answer);
    pump (50);
    EXPECT_EQ (view.getNumRows(), 0);

    view.takeSearchResults (nullptr);
    CPKSearchManager::instance()->setSearchText ("x");
    CPKSearchManager::instance()->setSearchText ({});
    ASSERT_TRUE (pumpUntil ([&] { return view.getNumRows() == 3; }));
    ASSERT_TRUE (library->saveToFile (libraryFile));
    const auto counted = runTool ({ "xmllint", "--xpath", "count(//Library[@ID='" + juce::String (CPKLibraryManager::topHitId) + "']/Item)",
                                    libraryFile.getFullPathName() });
    ASSERT_EQ (counted.exitCode, 0) << counted.output;
    EXPECT_EQ (counted.output.trim(), "0");
}

// Downloads: first, copy, overwrite and cancel; the first three land in "My Downloads" as the
// table says, every completed one counts with the service under the program's ID.
TEST_F (OnlineLibraryView, DownloadFirstCopyOverwriteAndCancel)
{
    logIn();
    CPKOnlineLibraryView view (onlineNode, {});
    view.setSize (800, 400);
    ASSERT_TRUE (pumpUntil ([&] { return view.getNumRows() == 3; }));
    auto* downloads = library->getLibrary (juce::Uuid (CPKLibraryManager::myDownloadsId), true);
    ASSERT_NE (downloads, nullptr);
    auto* programs = library->findMasterLibrary ("Effect");
    const auto onlineId = view.getRowItem (0)->getMaster()->id;

    struct Case
    {
        const char* name;
        int answer;              // 0: no question expected
        int newPrograms, newDownloads;
        bool completed;
    };
    const Case cases[] = { { "first", 0, 1, 1, true }, { "copy", 1, 1, 1, true }, { "overwrite", 2, 0, 0, true }, { "cancel", 3, 0, 0, false } };
    int questions = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        onlineServer().clearLog();
        dialogs.messages.clear();
        CPKOnlineLibraryView::duplicateQuestion() = [&] (const juce::String& title, const juce::String&) {
            ++questions;
            EXPECT_EQ (title, "Program 1");
            return c.answer;
        };
        const int askedBefore = questions;
        const auto programsBefore = programs->children.size(), downloadsBefore = downloads->children.size();
        // A new search each time brings the online row back, as a later search would.
        if (c.answer != 0)
        {
            CPKSearchManager::instance()->setSearchText ("Program");
            ASSERT_TRUE (pumpUntil ([&] { return view.getNumRows() >= 3 && ! view.isSearching(); }));
        }
        int row = -1;
        for (int r = 0; r < view.getNumRows(); ++r)
            if (view.getRowXml (r)->getStringAttribute ("Place") == "Online" && view.getRowItem (r)->getMaster()->id == onlineId)
                row = r;
        ASSERT_GE (row, 0);
        view.downloadItem (view.getRowItem (row)->id);
        EXPECT_EQ (questions - askedBefore, c.answer != 0 ? 1 : 0);
        EXPECT_EQ (programs->children.size() - programsBefore, (size_t) c.newPrograms);
        EXPECT_EQ (downloads->children.size() - downloadsBefore, (size_t) c.newDownloads);
        EXPECT_EQ (dialogs.messages.size(), c.completed ? 1u : 0u);
        if (c.completed)
        {
            ASSERT_TRUE (pumpUntil ([&] { return requestsTo ("/search/favorite/index.aspx") == 1; }));
            const auto request = onlineServer().requests().getLast();
            const auto sent = request["rawQuery"].toString() + " " + request["body"].toString();
            EXPECT_TRUE (sent.contains (onlineId.toString())) << sent;
        }
        pump (100);
        EXPECT_EQ (requestsTo ("/search/favorite/index.aspx"), c.completed ? 1 : 0);
    }
    // The copy lives under an ID of its own, named by both its ID and its OriginalID.
    auto* copy = programs->children.back();
    EXPECT_NE (copy->id, onlineId);
    EXPECT_EQ (copy->getXml()->getStringAttribute ("OriginalID"), copy->id.toString());
}

// A downloaded ID that names a folder of the user's already gets an ID of its own.
TEST_F (OnlineLibraryView, ADownloadedIdThatNamesAFolderGetsAFreshOne)
{
    logIn();
    onlineServer().setScript (R"({"account": {"user": "guitarist", "digest": "356a192b7913b04c54574d18c28d46e6395428ab"},
        "routes": {"/api/v1_0_0_0/search/tophit/index.aspx": {"body": "<plektra_api version=\"1.0.0.0\"><search status=\"200\"><results><items><Item Type=\"Effect\" ID=\"9e000000000000000000000000000001\" Name=\"Clash\"/></items></results></search></plektra_api>"}}})");
    CPKOnlineLibraryView view (onlineNode, {});
    view.setSize (800, 400);
    ASSERT_TRUE (pumpUntil ([&] { return view.getNumRows() == 1; }));
    view.downloadItem (view.getRowItem (0)->id);
    auto* programs = library->findMasterLibrary ("Effect");
    ASSERT_FALSE (programs->children.empty());
    auto* added = programs->children.back();
    EXPECT_EQ (added->getXml()->getStringAttribute ("Name"), "Clash");
    EXPECT_NE (added->id, juce::Uuid (generatedFolder));
    EXPECT_NE (node (generatedFolder), nullptr);
    EXPECT_EQ (dynamic_cast<CPKListData*> (node (generatedFolder)) != nullptr, true);
}

namespace
{
// The online view in a window on a display of its own, driven with the real pointer and keys.
struct OnlineLibraryWindow : OnlineLibraryView
{
    plektra::test::OwnXServer display;
    std::unique_ptr<CPKOnlineLibraryView> view;
    int menus = 0, questions = 0;

    void SetUp() override
    {
        display.start();
        ASSERT_TRUE (plektra::test::hasProgram ("xdotool")) << "scripts/deps.sh installs xdotool";
        OnlineLibraryView::SetUp();
        CPKLocalListViewBase::itemMenuRunner() = [this] (juce::PopupMenu&) {
            ++menus;
            return 0;
        };
        CPKOnlineLibraryView::duplicateQuestion() = [this] (const juce::String&, const juce::String&) {
            ++questions;
            return 3;
        };
        logIn();
        // "My Downloads" holds a guitar program already: its icon stays as a download lands, so the
        // online request is not made again and the downloaded row stays.
        auto* downloads = library->getLibrary (juce::Uuid (CPKLibraryManager::myDownloadsId), true);
        ASSERT_NE (downloads, nullptr);
        library->addItem (addLocalProgram(), downloads, { true, true });
        view = std::make_unique<CPKOnlineLibraryView> (onlineNode, juce::String());
        view->setBounds (40, 40, 800, 22 + 16 * 6 + 24);
        view->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        view->setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return view->getNumRows() == 3 && ! view->isSearching(); }));
        plektra::test::settle (300);
    }
    void TearDown() override
    {
        view.reset();
        CPKLocalListViewBase::itemMenuRunner() = {};
        OnlineLibraryView::TearDown();
        display.finish();
    }
    juce::TableListBox& table() { return *view->getTable(); }
    juce::Rectangle<int> cellOnScreen (int columnId, int row)
    {
        auto& header = table().getHeader();
        const auto column = header.getColumnPosition (header.getIndexOfColumnId (columnId, true));
        const auto rowArea = table().getRowPosition (row, true);
        return table().localAreaToGlobal (juce::Rectangle<int> (column.getX(), rowArea.getY(), column.getWidth() - 1, rowArea.getHeight()));
    }
    juce::Point<int> downloadButtonOf (int row)
    {
        auto* cell = dynamic_cast<CPKOnlineListCellName*> (table().getCellComponent (10, row));
        EXPECT_NE (cell, nullptr);
        return cell != nullptr ? cell->getDownloadButton().getScreenBounds().getCentre() : juce::Point<int>();
    }
    void clickAt (juce::Point<int> at, int button)
    {
        plektra::test::pointerTo (at);
        plektra::test::pressButton (button);
        plektra::test::settle (200);
    }
};
} // namespace

// The first download of a row turns its Place picture to the local one on the screen, as the other
// row of the same colour shows it after the same download, without anything else being redrawn.
TEST_F (OnlineLibraryWindow, ADownloadedRowShowsTheLocalPlaceOnTheScreen)
{
    using plektra::test::samePixels;
    using plektra::test::screenArea;
    const auto placeOf = [this] (int row, const char* name) { return screenArea (cellOnScreen (3, row), name); };
    // The user works in the table: it has the keys, and the click on DOWNLOAD leaves them there.
    clickAt (cellOnScreen (12, 1).getCentre(), 1);
    ASSERT_TRUE (pumpUntil ([this] { return table().hasKeyboardFocus (true); }, 10));
    plektra::test::settle (300);
    const auto onlinePlace = placeOf (0, "place_online.png");
    ASSERT_TRUE (samePixels (onlinePlace, placeOf (2, "place_online_2.png")));

    clickAt (downloadButtonOf (0), 1);
    ASSERT_TRUE (pumpUntil ([this] { return dialogs.messages.size() == 1 && requestsTo ("/search/favorite/index.aspx") == 1; }));
    plektra::test::settle (300);
    const auto downloadedPlace = placeOf (0, "place_downloaded.png");
    EXPECT_FALSE (samePixels (onlinePlace, downloadedPlace));
    EXPECT_EQ (dynamic_cast<CPKOnlineListCellName*> (table().getCellComponent (10, 0)), nullptr) << "the DOWNLOAD button stays";

    // The same download of the other even row, drawn afresh with the whole table, shows the same.
    view->downloadItem (view->getRowItem (2)->id);
    view->repaint();
    plektra::test::settle (300);
    EXPECT_TRUE (samePixels (downloadedPlace, placeOf (2, "place_downloaded_2.png")));
}

// A right click on DOWNLOAD is a right click on the row: its menu, and no download.
TEST_F (OnlineLibraryWindow, ARightClickOnDownloadOpensTheRowsMenuAndDownloadsNothing)
{
    auto* programs = library->findMasterLibrary ("Effect");
    const auto before = programs->children.size();
    clickAt (downloadButtonOf (1), 3);
    EXPECT_TRUE (pumpUntil ([this] { return menus == 1; }, 10));
    plektra::test::settle (300);
    EXPECT_EQ (programs->children.size(), before);
    EXPECT_EQ (requestsTo ("/search/favorite/index.aspx"), 0);
    EXPECT_TRUE (dialogs.messages.empty());
}

// After a download the keys stay the table's: Return applies the selected row's program and
// downloads nothing again.
TEST_F (OnlineLibraryWindow, ReturnAfterADownloadAppliesTheSelectedProgram)
{
    clickAt (cellOnScreen (12, 2).getCentre(), 1);
    ASSERT_TRUE (table().isRowSelected (2));
    ASSERT_TRUE (pumpUntil ([this] { return table().hasKeyboardFocus (true); }, 10));
    const auto picked = view->getRowItem (2)->getMaster()->id;

    clickAt (downloadButtonOf (0), 1);
    ASSERT_TRUE (pumpUntil ([this] { return dialogs.messages.size() == 1; }));
    EXPECT_TRUE (table().hasKeyboardFocus (true));
    ASSERT_TRUE (plektra::test::pressKey (table(), "Return")) << "the table's window never had the focus";
    EXPECT_TRUE (pumpUntil ([picked] {
        auto current = CPKEffectManager::instance()->holdCurrentGuitarProgram();
        return current != nullptr && current->id == picked;
    }, 10));
    plektra::test::settle (300);
    EXPECT_EQ (questions, 0);
    EXPECT_EQ (dialogs.messages.size(), 1u);
}

namespace
{
// What a reader makes of one line of a cell on the screen (tesseract, English), blanks left out.
std::string readCell (const juce::Image& cell, const std::string& name)
{
    const auto folder = plektra::test::binaryDir() / "artefacts" / "online_cells";
    std::filesystem::create_directories (folder);
    const auto shot = folder / (name + ".png"), prepared = folder / (name + "-prepared.png");
    {
        std::filesystem::remove (shot);
        juce::FileOutputStream out (juce::File (juce::String (shot.string())));
        if (! juce::PNGImageFormat().writeImageToStream (cell, out))
            return {};
    }
    // Light letters on the dark rows: grey, dark on light and four times larger for the reader.
    EXPECT_EQ (plektra::test::runProgram ({ "convert", shot.string(), "-colorspace", "Gray", "-negate", "-resize", "400%", prepared.string() }), 0)
        << "ImageMagick's convert is needed";
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "tesseract", prepared.string(), "-", "-l", "eng", "--psm", "7" }, &out), 0) << "tesseract is needed";
    std::string text;
    for (char c : out)
        if (! std::isspace ((unsigned char) c))
            text += c;
    return text;
}

// The columns of lit pixels in a cell: the first and the last.
std::pair<int, int> litColumns (const juce::Image& cell)
{
    int first = -1, last = -1;
    for (int x = 0; x < cell.getWidth() - 1; ++x) // the separator line is the last column
        for (int y = 0; y < cell.getHeight(); ++y)
            if (cell.getPixelAt (x, y).getPerceivedBrightness() > 0.6f)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return { first, last };
}
} // namespace

// A result's text columns read as the local tables read them: the time as minutes and seconds, the
// track as number and count, both at the right of their cells; a text column at the left.
TEST_F (OnlineLibraryWindow, TextColumnsShowTheItemsDisplayTexts)
{
    ASSERT_TRUE (plektra::test::hasProgram ("tesseract")) << "scripts/deps.sh installs tesseract-ocr";
    onlineServer().setScript (R"({"account": {"user": "guitarist", "digest": "356a192b7913b04c54574d18c28d46e6395428ab"},
        "routes": {"/api/v1_0_0_0/search/tophit/index.aspx": {"body": "<plektra_api version=\"1.0.0.0\"><search status=\"200\"><results><items><Item Type=\"Effect\" ID=\"9e000000000000000000000000000002\" Name=\"Timed\" Artist=\"Server\" Time=\"125\" TrackNumber=\"3\" TotalTracks=\"12\"/></items></results></search></plektra_api>"}}})");
    view = std::make_unique<CPKOnlineLibraryView> (onlineNode, juce::String());
    view->setBounds (20, 40, 1240, 22 + 16 * 6 + 24); // out to the Track Number column
    view->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    view->setVisible (true);
    ASSERT_TRUE (pumpUntil ([this] { return view->getNumRows() == 1 && ! view->isSearching(); }));
    ASSERT_EQ (view->getRowXml (0)->getStringAttribute ("Place"), "Online");
    plektra::test::settle (300);

    const struct
    {
        int column;
        const char* text;
        bool right;
    } cases[] = { { 19, "2:05", true }, { 23, "3/12", true }, { 12, "Server", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto area = cellOnScreen (c.column, 0);
        ASSERT_LE (area.getRight(), 1280) << "the column is off the screen";
        // Read once two looks agree.
        juce::Image cell, last;
        EXPECT_TRUE (pumpUntil ([&] {
            cell = plektra::test::screenArea (area, "online_cell.png");
            const bool steady = plektra::test::samePixels (cell, last);
            last = cell;
            return steady;
        }, 10));
        EXPECT_EQ (readCell (cell, "column_" + std::to_string (c.column)), c.text);
        const auto [first, lastLit] = litColumns (cell);
        ASSERT_GE (first, 0) << "nothing is drawn in the cell";
        if (c.right)
            EXPECT_GE (lastLit, cell.getWidth() - 8) << "the text does not end at the cell's right";
        else
            EXPECT_LE (first, 6) << "the text does not begin at the cell's left";
    }
}
