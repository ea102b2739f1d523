// The library views on a display of their own, driven with the real pointer, wheel and keys
// (xdotool); what they show is read back from the screen.
#include "common/panes/library/CPKListCells.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/common/gui/ScreenInput.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"

#include <cstdlib>
#include <memory>

namespace
{
using namespace plektra::test;

struct LibraryWindow : LibraryBrowserFixture
{
    OwnXServer display;

    void SetUp() override
    {
        display.start();
        ASSERT_TRUE (hasProgram ("xdotool")) << "scripts/deps.sh installs xdotool";
        LibraryBrowserFixture::SetUp();
    }
    void TearDown() override
    {
        named.reset();
        LibraryBrowserFixture::TearDown();
        display.finish();
    }

    static void show (juce::Component& c, juce::Rectangle<int> bounds)
    {
        c.setBounds (bounds);
        c.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        c.setVisible (true);
        settle (300);
    }

    // All Music shown in `named` for the name tests: the name's label of its row `row`, null when
    // the view lists no row below it.
    std::unique_ptr<CPKLocalLibraryView> named;
    CPKListItemLabel* showNameOfRow (int row)
    {
        named = std::make_unique<CPKLocalLibraryView> (node (CPKLibraryManager::allMusicId), juce::Uuid());
        show (*named, { 40, 40, 700, 22 + 16 * 12 });
        auto* table = named->getTable();
        if (table->getNumRows() <= row + 1)
            return nullptr;
        auto* cell = dynamic_cast<CPKListCellName*> (table->getCellComponent (10, row));
        return cell != nullptr ? &cell->getLabel() : nullptr;
    }

    // The middle of a cell on the screen.
    static juce::Point<int> cellOnScreen (juce::TableListBox& table, int columnId, int row)
    {
        auto& header = table.getHeader();
        const int x = header.getColumnPosition (header.getIndexOfColumnId (columnId, true)).getCentreX();
        const int y = table.getRowPosition (row, true).getCentreY();
        return table.localPointToGlobal (juce::Point<int> (x, y));
    }

    // The screen once the last repaint has reached it: on a loaded machine it can come after the rows
    // have stopped moving.
    static juce::Image steadyScreenArea (juce::Rectangle<int> area, const std::string& name)
    {
        auto shot = screenArea (area, name);
        for (int i = 0; i < 20; ++i)
        {
            settle (100);
            auto again = screenArea (area, name);
            if (samePixels (shot, again))
                break;
            shot = again;
        }
        return shot;
    }

    // The same rows in the same places: a row's picture, scaled afresh, can come out a step lighter
    // or darker in a channel here and there.
    static bool alike (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) > 8 || std::abs (p.getGreen() - q.getGreen()) > 8 || std::abs (p.getBlue() - q.getBlue()) > 8)
                    return false;
            }
        return true;
    }

    // Whether everything posted to the message loop until now has been handled: a message posted
    // now comes after them.
    static bool toldSoFar()
    {
        auto told = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([told] { *told = true; });
        return settleUntil ([told] { return *told; });
    }

    // Where the rows stand once the wheel has stopped moving them.
    static int settledTop (juce::TableListBox& table)
    {
        for (int before = -1, now = table.getViewport()->getViewPositionY(); before != now; now = table.getViewport()->getViewPositionY())
        {
            before = now;
            settle (300);
        }
        return table.getViewport()->getViewPositionY();
    }
};
} // namespace

// Six wheel steps over a row's name move the rows as far as six over the row's type picture, and the
// rows drawn on the screen are the same.
TEST_F (LibraryWindow, TheWheelScrollsTheListOverItsTextCellsAsOverItsPictures)
{
    CPKLocalLibraryView view (node (CPKLibraryManager::allMusicId), {});
    show (view, { 40, 40, 700, 22 + 16 * 12 });
    auto* table = view.getTable();
    ASSERT_GT (table->getNumRows(), 100);
    const auto rowsArea = table->getScreenBounds().withTrimmedTop (22).withTrimmedRight (table->getVerticalScrollBar().getWidth());
    const juce::Point<int> aside (rowsArea.getRight() + 30, rowsArea.getBottom() + 30);
    pointerTo (aside);
    const auto before = steadyScreenArea (rowsArea, "wheel_before.png");
    ASSERT_EQ (table->getViewport()->getViewPositionY(), 0);

    pointerTo (cellOnScreen (*table, 2, 3));
    pressButton (5, 6);
    const int overPicture = settledTop (*table);
    pointerTo (aside.translated (5, 0));
    const auto afterPicture = steadyScreenArea (rowsArea, "wheel_over_picture.png");

    table->getViewport()->setViewPosition (0, 0);
    settle (200);
    pointerTo (cellOnScreen (*table, 10, 3));
    ASSERT_NE (view.getRowItemData (3), nullptr);
    pressButton (5, 6);
    const int overName = settledTop (*table);
    pointerTo (aside);
    auto afterName = steadyScreenArea (rowsArea, "wheel_over_name.png");
    // On a loaded machine the last repaint (the hovered row's look going) can come even after two
    // equal readings: the screen is read until it shows the rows of the first scroll, or a generous
    // deadline passes. The two scrolls repaint the rows in different pieces, so the rows' pictures
    // may come out a rounding level apart.
    for (const auto deadline = juce::Time::getMillisecondCounter() + 10000;
         ! samePixels (afterPicture, afterName, repaintRoundingLevels) && juce::Time::getMillisecondCounter() < deadline;)
    {
        settle (200);
        afterName = screenArea (rowsArea, "wheel_over_name.png");
    }

    EXPECT_GT (overPicture, 16 * 3);
    EXPECT_EQ (overName, overPicture);
    EXPECT_FALSE (samePixels (before, afterName, repaintRoundingLevels));
    EXPECT_TRUE (samePixels (afterPicture, afterName, repaintRoundingLevels));
}

// A second click on the selected row's name opens its editor half a second later. The editor's move
// into a window of its own costs it the focus once, which it ignores: the label stays in its edit,
// opaque white and keeping the mouse from the table, until Escape ends it, or the wheel does.
TEST_F (LibraryWindow, TheNameEditorStaysAnEditWhenItMovesIntoItsOwnWindow)
{
    const int row = 2;
    auto* name = showNameOfRow (row);
    ASSERT_NE (name, nullptr) << "the view lists too few rows";
    auto& label = *name;
    auto* table = named->getTable();
    const auto before = label.getText();
    ASSERT_TRUE (before.isNotEmpty());
    const auto onText = label.localPointToGlobal (juce::Point<int> (5, label.getHeight() / 2));

    pointerTo (onText);
    pressButton (1);
    ASSERT_TRUE (settleUntil ([&] { return table->getNumSelectedRows() == 1 && table->isRowSelected (row); }));
    settle (800); // past the double-click time: the next press is a click of its own
    pressButton (1);
    ASSERT_TRUE (settleUntil ([&] {
        auto* editor = label.getInPlaceEditor();
        return editor != nullptr && editor->hasKeyboardFocus (true);
    })) << "no editor opened";
    ASSERT_TRUE (toldSoFar()); // the loss of focus the move caused has been told by now
    ASSERT_NE (label.getInPlaceEditor(), nullptr) << "the editor closed";
    EXPECT_TRUE (label.isEditing());
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::white);

    ASSERT_TRUE (pressKey (*label.getInPlaceEditor(), "Escape")) << "the editor's window never had the focus";
    ASSERT_TRUE (settleUntil ([&] { return label.getInPlaceEditor() == nullptr; }));
    EXPECT_FALSE (label.isEditing());
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (label.getText(), before);

    // Opened again and ended by the wheel over it, which tells the editor nothing of a lost focus.
    settle (800);
    pressButton (1);
    ASSERT_TRUE (settleUntil ([&] { return label.getInPlaceEditor() != nullptr; })) << "no editor opened again";
    ASSERT_TRUE (toldSoFar());
    ASSERT_TRUE (label.isEditing());
    pressButton (5);
    ASSERT_TRUE (settleUntil ([&] { return label.getInPlaceEditor() == nullptr; })) << "the wheel did not end the edit";
    EXPECT_FALSE (label.isEditing());
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (label.getText(), before);
}

// A double click on the name of the row already selected plays the song and opens no editor, also
// when the program stands still past the edit's half-second wait between the double click's first
// click and its second press: the end of the wait and the second press are then both waiting as it
// reads on, and the end of the wait came first.
TEST_F (LibraryWindow, ADoubleClickOnTheSelectedRowsNameReadLateOpensNoEditor)
{
    const int row = 2;
    auto* name = showNameOfRow (row);
    ASSERT_NE (name, nullptr) << "the view lists too few rows";
    auto& label = *name;
    auto* table = named->getTable();
    // The view keeps the selection an earlier view of the list left: the first click selects.
    named->clearSelection();
    const auto onText = label.localPointToGlobal (juce::Point<int> (5, label.getHeight() / 2));
    // Moved onto the name from elsewhere, as a hand does (the pointer may stand there already).
    pointerTo (onText + juce::Point<int> (0, 3 * label.getHeight()));
    pointerTo (onText);
    pressButton (1);
    ASSERT_TRUE (settleUntil ([&] { return table->getNumSelectedRows() == 1 && table->isRowSelected (row); }));
    settle (800); // past the double-click time: the double click below is one of its own

    pressButton (1);
    ASSERT_TRUE (settleUntil ([&] { return label.isEditPending(); })) << "the click on the selected row's name armed no edit";
    pressButton (1);
    // The busy program: the case's input, not a wait for a condition.
    juce::Thread::sleep (CPKListItemLabel::editDelayMs + 300);
    ASSERT_TRUE (settleUntil ([&] { return ! label.isEditPending(); }));
    EXPECT_EQ (label.getInPlaceEditor(), nullptr) << "the double click opened the name's editor";
    EXPECT_FALSE (label.isEditing());
}

// A view made for an item shows that item's row as soon as it is laid out, as a later reveal of the
// same item shows it: the same rows on the screen, not the list's top.
TEST_F (LibraryWindow, AViewMadeForAnItemShowsItsRow)
{
    auto* music = node (CPKLibraryManager::allMusicId);
    const juce::Rectangle<int> bounds (40, 40, 700, 22 + 16 * 12);
    juce::Uuid item;
    int row = -1;
    juce::Image top, revealed;
    {
        CPKLocalLibraryView plain (music, juce::Uuid::null());
        show (plain, bounds);
        ASSERT_GT (plain.getTable()->getNumRows(), 60);
        row = plain.getTable()->getNumRows() - 20;
        item = plain.getRowItemData (row)->id;
        top = steadyScreenArea (plain.getScreenBounds(), "reveal_top.png");
        plain.postMessage (new CPKUuidMessage (CPKLocalListViewBase::revealItemMessage, item));
        ASSERT_TRUE (settleUntil ([&] { return plain.getTable()->getViewport()->getViewPositionY() > 0; }));
        revealed = steadyScreenArea (plain.getScreenBounds(), "reveal_later.png");
    }
    // Both start from the top: the scroll the first view leaves behind is not restored.
    music->getXml()->removeAttribute ("VerticalPosition");
    CPKLocalLibraryView made (music, item);
    show (made, bounds);
    auto* table = made.getTable();
    const int shownTop = table->getViewport()->getViewPositionY();
    EXPECT_LE (shownTop, row * 16);
    EXPECT_GE (shownTop + table->getViewport()->getViewHeight(), row * 16 + 16) << "the row is below the view";
    const auto shown = steadyScreenArea (made.getScreenBounds(), "reveal_made.png");
    EXPECT_FALSE (alike (top, shown)) << "the view shows the list's top";
    EXPECT_TRUE (alike (revealed, shown));
}
