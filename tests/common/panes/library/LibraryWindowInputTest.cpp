// The library views on a display of their own, driven with the real pointer, wheel and keys
// (xdotool); what they show is read back from the screen.
#include "common/panes/library/CPKLocalLibraryView.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/common/gui/ScreenInput.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"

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
