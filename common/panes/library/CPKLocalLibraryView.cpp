/*
 * Shows one local library as a table and turns row drags inside it into moves in the library. The
 * view holds a reference to its node for its whole life and asks for a refresh when a notification
 * concerns that library. During a drag, the pointer's height becomes a gap between rows, kept as
 * dropLineY and painted over the table; the drop turns the same gap into an anchor item for the
 * library manager.
 */
#include "common/panes/library/CPKLocalLibraryView.h"

#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/panes/library/CPKLibraryDragText.h"
#include "common/panes/library/CPKLibraryImports.h"
#include "common/panes/library/CPKLibraryTableListBoxes.h"

#include <utility>

CPKLocalLibraryView::CPKLocalLibraryView (CPKLibData* node, const juce::Uuid& reveal) : libraryNode (node), itemToReveal (reveal)
{
    if (libraryNode != nullptr)
        libraryNode->retain();
    // Comes after the node is retained. The first sort calls the override afterSort, which could
    // not be reached while the base class was still being constructed.
    finishConstruction();
}

CPKLocalLibraryView::~CPKLocalLibraryView()
{
    beginDestruction();
    // The table goes first, as it was given the node and shows the working list; the reference
    // taken in the constructor is released last.
    tableListBox.reset();
    replaceWorkingList (nullptr);
    releaseNode (libraryNode);
}

std::unique_ptr<CPKTableListBox> CPKLocalLibraryView::makeTable()
{
    return std::make_unique<CPKLocalLibraryTableListBox> (this, libraryNode);
}

CPKListData* CPKLocalLibraryView::buildWorkingList()
{
    return libraryManager != nullptr ? dynamic_cast<CPKListData*> (libraryManager->createWorkingList (libraryNode, {})) : nullptr;
}

bool CPKLocalLibraryView::showsDisplayedList()
{
    return libraryManager != nullptr && libraryManager->getSelectedLibrary (false) == libraryNode;
}

void CPKLocalLibraryView::afterSort() { revealItemOnce(); }

void CPKLocalLibraryView::resized()
{
    CPKLocalListViewBase::resized();
    revealItemOnce();
}

void CPKLocalLibraryView::revealItemOnce()
{
    if (itemToReveal.isNull())
        return;
    // The first sort comes in the constructor, before the view has its size: a table that shows no
    // row yet keeps the item until its first layout does.
    auto* viewport = tableListBox != nullptr ? tableListBox->getViewport() : nullptr;
    if (viewport == nullptr || viewport->getViewHeight() < tableListBox->getRowHeight())
        return;
    // The ID is cleared before the scrolling starts, so a layout or sort that follows finds
    // nothing to reveal and the user's own scroll position is left alone.
    scrollToItem (std::exchange (itemToReveal, juce::Uuid::null()));
}

void CPKLocalLibraryView::libraryContentsChanged (CPKLibraryManager*, CPKLibData* library)
{
    // The commands are updated for a change in any library, the rows only for this one.
    post (updateCommandsMessage);
    if (library != nullptr && library == libraryNode)
        requestRefresh();
}

void CPKLocalLibraryView::itemAdded (CPKLibraryManager*, CPKLibData* library, CPKLibData*)
{
    if (library == libraryNode)
        requestRefresh();
}

void CPKLocalLibraryView::itemRemoved (CPKLibraryManager*, CPKLibData* library, CPKLibData*)
{
    if (library == libraryNode)
        requestRefresh();
}

void CPKLocalLibraryView::itemModified (CPKLibraryManager*, CPKLibData*)
{
    // This notification names an item but no library, so the refresh depends on whether this
    // view's node is the selected one.
    if (isSelectedNode())
        requestRefresh();
}

//==================================================================================================
int CPKLocalLibraryView::dropRowAt (int y)
{
    auto& table = *tableListBox;
    return dropRow (y, table.getVerticalScrollPixels(), table.getHeaderHeight(), table.getRowHeight(), getNumRows());
}

// Gives the gap nearest to y, from 0 (above the first row) to numRows (below the last). Adding
// half a row makes the change fall at a row's middle: with a header of 24, rows of 20 and no
// scrolling, y = 50 gives 36 / 20 = 1 and y = 60 gives 46 / 20 = 2.
int CPKLocalListViewBase::dropRow (int y, int scrollPixels, int headerHeight, int rowHeight, int numRows)
{
    if (rowHeight <= 0)
        return 0;
    const int row = (scrollPixels + y - headerHeight + rowHeight / 2) / rowHeight;
    return juce::jlimit (0, juce::jmax (0, numRows), row);
}

void CPKLocalLibraryView::tableItemDragMove (CPKTableListBox* table, const juce::String&, juce::Component*, int x, int y)
{
    int line = -1;
    // The reverse of dropRow: gap 2 with a header of 24 and rows of 20 puts the line at 64, the
    // lower edge of the second row. Outside the content area it stays -1, meaning no line.
    if (table != nullptr && table->isPointInContentArea (x, y, true, true))
        line = table->getHeaderHeight() - table->getVerticalScrollPixels() + dropRowAt (y) * table->getRowHeight();
    if (line != dropLineY)
    {
        dropLineY = line;
        post (repaintViewMessage);
    }
}

void CPKLocalLibraryView::tableItemDragExit (CPKTableListBox*, const juce::String&, juce::Component*)
{
    dropLineY = -1;
    repaint();
}

void CPKLocalLibraryView::tableItemDropped (CPKTableListBox* table, const juce::String& description, juce::Component*, int x, int y)
{
    if (table != nullptr && libraryNode != nullptr && libraryManager != nullptr && table->isPointInContentArea (x, y, true, true)
        && plektra::librarydrag::parseWithRoot (description, "LibraryItems") != nullptr)
    {
        const bool backwards = ! table->getHeader().isSortedForwards();
        const auto ids = plektra::librarydrag::readItemIds (description, backwards);
        const int row = dropRowAt (y);
        auto anchor = juce::Uuid::null(); // none: the dragged rows go first in the list
        // The anchor is the item that the dragged ones follow in the library's order. Shown
        // forwards as A, B, C, a drop in gap 2 takes the row above, B. Shown backwards as C, B, A,
        // the predecessor is below the gap, so gap 2 takes A. At the list's beginning, which is
        // the bottom when backwards, there is no anchor.
        if (! backwards && row > 0)
        {
            if (auto* entry = getRowItemData (row - 1))
                anchor = entry->id;
        }
        else if (backwards && row < getNumRows())
        {
            if (auto* entry = getRowItemData (row))
                anchor = entry->id;
        }
        libraryManager->moveItems (libraryNode->id, anchor, ids);
    }
    // Outside the condition above, so a refused drop removes the line too.
    if (dropLineY != -1)
    {
        dropLineY = -1;
        post (repaintViewMessage);
    }
}

void CPKLocalLibraryView::tableFilesDropped (CPKTableListBox*, const juce::StringArray& files, int, int)
{
    if (libraryNode != nullptr)
        CPKLibraryImports::importLater (files, libraryNode->id);
}

// The table covers the view, so a line drawn in paint() would be hidden under it. It stops short
// of a visible scroll bar.
void CPKLocalLibraryView::paintOverChildren (juce::Graphics& g)
{
    if (dropLineY < 0)
        return;
    int right = getWidth();
    if (tableListBox != nullptr)
        if (auto& bar = tableListBox->getVerticalScrollBar(); bar.isVisible())
            right -= bar.getWidth();
    g.setColour (juce::Colours::white);
    g.drawLine (0.0f, (float) dropLineY, (float) right, (float) dropLineY, 2.0f);
}

void CPKLocalLibraryView::refreshAvailabilityForReturn (int row) { refreshAvailability (getRowItemData (row)); }

// Selected rows use other status pictures while the view has the focus.
void CPKLocalLibraryView::focusGained (FocusChangeType) { repaint(); }
