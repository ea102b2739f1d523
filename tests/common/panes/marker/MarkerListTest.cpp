#include "MarkerLineFixture.h"

#include "common/panes/marker/CPKSeqBasePane.h"
#include "common/panes/marker/CPKSeqView.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKTextButton.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/common/widgets/TextContrastAudit.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "marlow_juce/common/CMBXResource.h"

#include <atomic>
#include <map>
#include <thread>

namespace
{
struct MarkerListFixture : MarkerLineFixture
{
    std::unique_ptr<CPKSeqBasePane> window;
    CPKSeqView* view = nullptr;

    void makeList()
    {
        window = std::make_unique<CPKSeqBasePane>();
        window->setSize (655, 400);
        view = &window->getView();
        tick (2);
    }
    void TearDown() override
    {
        window.reset();
        MarkerLineFixture::TearDown();
    }
    juce::Component* cell (int row, int column)
    {
        view->getTable().updateContent();
        return view->getTable().getCellComponent (column, row);
    }
    CPKSeqListItemLabel* label (int row, int column) { return dynamic_cast<CPKSeqListItemLabel*> (cell (row, column)); }
    void selectRows (std::initializer_list<int> rows)
    {
        view->getTable().deselectAllRows();
        for (int r : rows)
            view->getTable().selectRow (r, false, false);
    }
};
} // namespace

// The eight columns: IDs, widths, limits and which can be resized.
TEST_F (MarkerListFixture, Columns)
{
    makeList();
    auto& header = view->getTable().getHeader();
    struct Column
    {
        int id, width, minimum, maximum;
        bool resizable;
    };
    const Column columns[] = { { 1, 18, 18, 18, false },   { 2, 50, 50, 50, false },  { 3, 60, 50, 80, true },  { 4, 150, 50, 1000, true },
                               { 5, 150, 50, 1000, true }, { 6, 90, 90, 90, false }, { 7, 50, 50, 50, false }, { 8, 80, 80, 80, false } };
    ASSERT_EQ (header.getNumColumns (true), 8);
    for (const auto& c : columns)
    {
        EXPECT_EQ (header.getColumnIdOfIndex (c.id - 1, true), c.id);
        EXPECT_EQ (header.getColumnWidth (c.id), c.width) << c.id;
        header.setColumnWidth (c.id, 5);
        EXPECT_EQ (header.getColumnWidth (c.id), c.minimum) << c.id;
        header.setColumnWidth (c.id, 5000);
        EXPECT_EQ (header.getColumnWidth (c.id), c.maximum) << c.id;
    }
    EXPECT_EQ (header.getColumnName (3), "Time");
    EXPECT_EQ (view->getTable().getRowHeight(), 16);
}

// No song: "Not Available"; a song: its two loop markers with "-" and disabled commands.
TEST_F (MarkerListFixture, MessagesAndLoopRows)
{
    makeList();
    EXPECT_EQ (view->getMessage(), "Not Available");
    EXPECT_EQ (view->getNumRows(), 0);
    loadSong (200.0);
    view->setSong (player->getCurrentSongOriginalId(), true);
    tick (2);
    ASSERT_EQ (view->getNumRows(), 2);
    EXPECT_TRUE (view->hasSeqElement());
    EXPECT_EQ (view->getMessage(), "");
    EXPECT_EQ (label (0, 4)->getText(), "-");
    EXPECT_EQ (label (1, 5)->getText(), "-");
    EXPECT_FALSE (label (0, 4)->isCellEditable());
    EXPECT_TRUE (label (0, 3)->isCellEditable());
    EXPECT_FALSE (cell (0, 6)->isEnabled());
    EXPECT_EQ (dynamic_cast<CPKSeqLoopComponent*> (cell (0, 7))->state, 0);
    EXPECT_EQ (dynamic_cast<CPKSeqLoopComponent*> (cell (1, 7))->state, 1);
    const auto mid = addMarker (100.0);
    const auto after = addMarker (200.0);
    tick();
    juce::ignoreUnused (mid, after);
    EXPECT_EQ (dynamic_cast<CPKSeqLoopComponent*> (cell (1, 7))->state, 2);
    EXPECT_TRUE (cell (1, 6)->isEnabled());
    // Removing the song's item: the marker element is gone, the rows stay listed.
    library->removeItemById (player->getCurrentSongOriginalId(), allMusic(), true);
    tick();
    EXPECT_EQ (view->getMessage(), "Not Available");
}

// Each row shows its kind picture whole: the frame drawn holds the whole symbol, clear of the edge
// where the picture's other frame begins, for an unselected and a selected row alike.
TEST_F (MarkerListFixture, TypeCellsShowAWholeSymbolInEachSelectionState)
{
    makeList();
    loadSong (200.0);
    view->setSong (player->getCurrentSongOriginalId(), true);
    addMarker (100.0);
    tick (2);
    ASSERT_EQ (view->getNumRows(), 3);
    for (int row = 0; row < 3; ++row)
        for (bool selected : { false, true })
        {
            SCOPED_TRACE (juce::String (row) + (selected ? " selected" : ""));
            auto* type = dynamic_cast<CPKSeqTypeComponent*> (cell (row, 2));
            ASSERT_NE (type, nullptr);
            ASSERT_NE (type->picture, nullptr);
            ASSERT_EQ (type->picture->getHeight(), 30);
            type->setRowSelected (selected);
            juce::Image shot (juce::Image::ARGB, type->getWidth(), 16, true);
            {
                juce::Graphics g (shot);
                type->paintEntireComponent (g, true);
            }
            // Ink of the picture (x 20 to 34, the frame drawn at its natural 15 x 15).
            int inked = 0, onEdge = 0;
            for (int y = 0; y < 15; ++y)
                for (int x = 20; x < 35; ++x)
                {
                    const bool ink = shot.getPixelAt (x, y).getAlpha() > 60;
                    inked += ink ? 1 : 0;
                    onEdge += ink && (y == 0 || y == 14) ? 1 : 0;
                }
            EXPECT_GT (inked, 25);
            EXPECT_EQ (onEdge, 0);
            if (row == 0 && ! selected)
                drawntext::saveArtefact (shot.rescaled (shot.getWidth() * 4, 64, juce::Graphics::lowResamplingQuality), "panes/marker",
                                         "marker_type_cell.png");
        }
}

// Every text of the marker list (header, rows, the selected one, the buttons) reads at 4.5 : 1 or
// more on what lies under it, with no song and with a song's markers.
TEST_F (MarkerListFixture, EveryTextReadsOnItsGround)
{
    CPKLookAndFeel look (CMBXResource::instance());
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    makeList();
    auto empty = drawntext::auditTexts (*window);
    EXPECT_TRUE (empty.below.empty()) << empty.report();
    loadSong (200.0);
    view->setSong (player->getCurrentSongOriginalId(), true);
    addMarker (100.0);
    tick (2);
    selectRows ({ 1 });
    tick();
    const auto audit = drawntext::auditTexts (*window);
    drawntext::saveArtefact (audit.with, "panes/marker", "texts_marker_list.png");
    EXPECT_GT (audit.all.size(), 8u);
    EXPECT_TRUE (audit.below.empty()) << audit.report();
    window.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// One refresh per change of the current marker.
TEST_F (MarkerListFixture, OneRefreshPerCurrentMarkerChange)
{
    makeList();
    const int before = view->getRefreshCount();
    view->currentMarkerChanged (player, 3, juce::Uuid());
    view->currentMarkerChanged (player, 3, juce::Uuid());
    tick();
    EXPECT_EQ (view->getRefreshCount(), before + 1);
    view->currentMarkerChanged (player, 3, juce::Uuid());
    tick();
    EXPECT_EQ (view->getRefreshCount(), before + 1);
}

// Typed times: a time moves the marker (and the rows re-sort); anything else is refused.
TEST_F (MarkerListFixture, TimeEdits)
{
    loadSong (200.0);
    const auto a = addMarker (100.0), b = addMarker (120.0);
    makeList();
    struct Case
    {
        const char* text;
        double seconds; // -1: refused
    };
    for (auto c : { Case { "1:05.50", 65.5 }, Case { "abc", -1 }, Case { "1:x", -1 }, Case { "1:05.5.0", -1 }, Case { "-3", -1 },
                    Case { "", -1 }, Case { "1:00:00", 3600.0 }, Case { "42", 42.0 }, Case { "1e2", -1 } })
    {
        EXPECT_EQ (CPKSeqView::parseStrictTime (c.text).value_or (-1.0), c.seconds) << c.text;
    }
    const int row = player->indexOfMarker (b);
    auto* l = label (row, 3);
    l->setText ("1:05.50", juce::sendNotificationSync);
    EXPECT_NEAR (timeOf (b), 65.5, 1e-9);
    EXPECT_LT (player->indexOfMarker (b), player->indexOfMarker (a));
    auto* other = label (player->indexOfMarker (a), 3);
    other->setText ("abc", juce::sendNotificationSync);
    EXPECT_NEAR (timeOf (a), 100.0, 1e-9);
    other->setText ("1:x", juce::sendNotificationSync);
    EXPECT_NEAR (timeOf (a), 100.0, 1e-9);
    EXPECT_EQ (other->getText(), "1:40.00");
}

// Drops by column: guitar on 4, Sieve on 5; the wrong type, two items and loop rows refused.
TEST_F (MarkerListFixture, DropsByColumn)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    auto* sv = addProgram ("Sieve", "Vocal Cut");
    const auto a = addMarker (100.0);
    makeList();
    const int row = player->indexOfMarker (a);
    const auto guitar = payloadOf (fx), sieve = payloadOf (sv);
    const auto two = plektra::librarydrag::describeItems ({ fx, fx });
    EXPECT_TRUE (view->labelIsInterestedInDragSource (label (row, 4), guitar));
    EXPECT_FALSE (view->labelIsInterestedInDragSource (label (row, 4), sieve));
    EXPECT_FALSE (view->labelIsInterestedInDragSource (label (row, 5), guitar));
    EXPECT_FALSE (view->labelIsInterestedInDragSource (label (row, 4), two));
    EXPECT_FALSE (view->labelIsInterestedInDragSource (label (0, 4), guitar));
    EXPECT_FALSE (view->labelIsInterestedInDragSource (label (row, 3), guitar));
    view->labelItemDropped (label (row, 5), guitar, nullptr, 0, 0);
    EXPECT_TRUE (player->findMarker (a)->effectId.isNull());
    view->labelItemDropped (label (row, 4), guitar, nullptr, 0, 0);
    view->labelItemDropped (label (row, 5), sieve, nullptr, 0, 0);
    EXPECT_EQ (player->findMarker (a)->effectId, fx->id);
    EXPECT_EQ (player->findMarker (a)->sieveId, sv->id);
    tick();
    EXPECT_EQ (label (row, 4)->getText(), "Crunch");

    // The command combo box sets the marker's command.
    auto* command = dynamic_cast<CPKSeqCommandComponent*> (cell (row, 6));
    ASSERT_NE (command, nullptr);
    command->getComboBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (player->findMarker (a)->sieveOnOff, 2);
    tick();
    EXPECT_EQ (command->getComboBox().getSelectedId(), 3);
}

// The row menu's flags and actions, on markers by ID.
TEST_F (MarkerListFixture, RowMenuActsOnMarkersById)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    const auto a = addMarker (30.0, fx->id), b = addMarker (60.0), c = addMarker (90.0), d = addMarker (120.0);
    makeList();

    selectRows ({ 0, 5 }); // both loop markers
    auto flags = view->gatherMenuFlags();
    EXPECT_TRUE (flags.allLoop);
    EXPECT_TRUE (flags.multiple);
    juce::PopupMenu menu;
    view->buildRowMenu (menu, flags);
    juce::PopupMenu::MenuItemIterator it (menu);
    std::map<int, bool> enabled;
    while (it.next())
        if (it.getItem().itemID != 0)
            enabled[it.getItem().itemID] = it.getItem().isEnabled;
    EXPECT_FALSE (enabled[1]);
    EXPECT_FALSE (enabled[8]);
    EXPECT_TRUE (enabled[5]);

    selectRows ({ player->indexOfMarker (a), player->indexOfMarker (b) });
    flags = view->gatherMenuFlags();
    EXPECT_FALSE (flags.allLoop);
    EXPECT_TRUE (flags.hasGuitar);
    EXPECT_FALSE (flags.hasSieve);

    // Three markers moved to the playback position (150 s) are exactly those three, by ID.
    seekTo (150.0);
    selectRows ({ player->indexOfMarker (a), player->indexOfMarker (b), player->indexOfMarker (c) });
    const auto ids = view->selectedMarkerIds();
    view->performRowMenuCommand (6, ids, juce::Uuid::null());
    EXPECT_NEAR (timeOf (a), 150.0, 1e-6);
    EXPECT_NEAR (timeOf (b), 150.0, 1e-6);
    EXPECT_NEAR (timeOf (c), 150.0, 1e-6);
    EXPECT_NEAR (timeOf (d), 120.0, 1e-9);

    // Delete on the keyboard removes the selected ordinary markers and leaves the loop markers.
    selectRows ({ 0, player->indexOfMarker (a), player->indexOfMarker (d) });
    view->deleteKeyPressed (0);
    EXPECT_FALSE (player->findMarker (a).has_value());
    EXPECT_FALSE (player->findMarker (d).has_value());
    EXPECT_EQ (player->getNumMarkers (true), 2);
    EXPECT_EQ (view->getTable().getNumSelectedRows(), 0);

    // Preview on a marker at 1.0 s asks for -1 s, held at 0.
    player->setMarkerTime (player->indexOfMarker (b), 1.0);
    seekTo (50.0);
    view->previewButtonClicked (nullptr, player->indexOfMarker (b), 8);
    EXPECT_TRUE (positionBecomes (0.0));
}

// The window: moved by its title band no further than (5, 5), sized between 200 and 800, closed by
// Escape, Ctrl+W and its close button.
TEST_F (MarkerListFixture, WindowMovesSizesAndCloses)
{
    makeList();
    guiManager->setMarkerListPosition (100, 100);
    guiManager->setMarkerListSize (400, 300);
    auto event = [&] (juce::Component& c, int dx, int dy) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f + (float) dx, 10.0f + (float) dy },
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0, 0, 0, 0, 0, &c, &c, now, { 10.0f, 10.0f },
                                 now, 1, true);
    };
    // The move reads where the pointer stands on the screen, put at the screen's top-left corner:
    // further up and left from the press than the margin lets the window go.
    window->setTopLeftPosition (200, 200);
    juce::Desktop::setMousePosition ({ 0, 0 });
    window->mouseDrag (event (*view, 0, 0));
    int x = 0, y = 0;
    guiManager->getMarkerListPosition (x, y);
    EXPECT_EQ (x, 5);
    EXPECT_EQ (y, 5);
    window->mouseUp (event (*view, -1000, -1000));
    auto& handle = window->getResizeButton();
    window->mouseDrag (event (handle, -1000, -1000));
    int w = 0, h = 0;
    guiManager->getMarkerListSize (w, h);
    EXPECT_EQ (w, 200);
    EXPECT_EQ (h, 200);
    window->mouseDrag (event (handle, 5000, 5000));
    guiManager->getMarkerListSize (w, h);
    EXPECT_EQ (w, 800);
    EXPECT_EQ (h, 800);
    window->mouseUp (event (handle, 0, 0));

    for (auto key : { juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress ('w', juce::ModifierKeys::commandModifier, 0) })
    {
        guiManager->setMarkerListShown (true);
        EXPECT_FALSE (window->keyPressed (key));
        EXPECT_FALSE (guiManager->isMarkerListShown());
    }
    guiManager->setMarkerListShown (true);
    view->buttonClicked (&view->getCloseButton());
    EXPECT_FALSE (guiManager->isMarkerListShown());
}

// The player's thread reports song changes and the current marker while the list's ticks run.
TEST_F (MarkerListFixture, PlayerReportsFromAnotherThreadWhileTicksRun)
{
    loadSong (200.0);
    makeList();
    std::atomic<bool> stop { false };
    std::thread notifier ([&] {
        int i = 0;
        while (! stop.load())
        {
            view->songUnloaded (player);
            view->currentMarkerChanged (player, i++ % 5, juce::Uuid::null());
        }
        view->currentMarkerChanged (player, 1, juce::Uuid::null());
    });
    const auto until = juce::Time::getMillisecondCounter() + 2000;
    while (juce::Time::getMillisecondCounter() < until)
        guiManager->tick();
    stop.store (true);
    notifier.join();
    tick (2);
    EXPECT_EQ (view->getCurrentRow(), 1);
    EXPECT_TRUE (view->hasSeqElement());
}
