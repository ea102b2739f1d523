/*
 * Gives the list views their shared workings: columns and popup menu built from the
 * "TableListBoxColumns" resource, row painting, selection and scroll position. Row access starts
 * at getRowItem, which turns a row number into a child of the displayed list; getRowItemData and
 * getRowXml build on it. The selection marks and the icon cache are shared between views, while
 * the header layout and scroll position are kept in the library node's XML under the manager's
 * tree lock. setUpTable has to run first, since the menu, the column lookups and the fixed widths
 * in restoreHeaderLayout read what it loads.
 */
#include "common/panes/library/CPKLibraryListViewBase.h"

#include "common/app/CPKLocalization.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKMenuShortcut.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/panes/iteminfo/CPKItemInfoWindow.h"
#include "common/panes/library/CPKListCells.h"
#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

namespace
{
// Takes the first bytes of the ID as its hash, 8 of the 16 where size_t has 64 bits. Equal IDs
// give equal hashes, which is all the set needs to be correct.
struct UuidHash
{
    size_t operator() (const juce::Uuid& id) const noexcept
    {
        size_t h = 0;
        std::memcpy (&h, id.getRawData(), sizeof (h));
        return h;
    }
};

// The selection marks, by master item. Written on the message thread only; a mark stays while
// its item is not in the shown list, so the item is selected again wherever it shows next.
std::unordered_set<juce::Uuid, UuidHash>& selectionMarks()
{
    static std::unordered_set<juce::Uuid, UuidHash> marks;
    return marks;
}

// An entry that has an owner is known by the owner's ID, so entries of several lists that stand
// for one master item share one mark. The entry must not be null.
const juce::Uuid& masterIdOf (const CPKLibData* entry)
{
    return entry->owner != nullptr ? entry->owner->id : entry->id;
}
} // namespace

CPKLibraryListViewBase::CIconImageCache* CPKLibraryListViewBase::iconCache = nullptr;

CPKLibraryListViewBase::CIconImageCache::CIconImageCache()
{
    // The order is fixed by the indexes used when painting: paintTypeIcon takes 0 to 2,
    // paintPlaceIcon takes 3 for local and 4 for online.
    static const char* const names[] = { "Icon_MusicLibrary", "Icon_EffectLibrary", "Icon_C-HAFFLibrary", "Icon_Local", "Icon_Online" };
    if (auto* r = CMBXResource::instance())
        for (int i = 0; i < 5; ++i)
            images[i] = r->loadImage (names[i], "png");
}

// Clearing the shared pointer makes the icon painters draw nothing and lets the next view
// constructed build a new cache.
CPKLibraryListViewBase::CIconImageCache::~CIconImageCache() { iconCache = nullptr; }

CPKLibraryListViewBase::LocalSearchStarter& CPKLibraryListViewBase::localSearchStarter()
{
    static LocalSearchStarter starter;
    return starter;
}

// The command acts on the list view that is current in the GUI manager at this moment. Without
// one, or with a command other than 101 and 111, nothing happens.
void CPKLibraryListViewBase::performListViewCommand (int commandId)
{
    auto* gui = CPKGuiManager::instance();
    auto* view = dynamic_cast<CPKLibraryListViewBase*> (gui != nullptr ? gui->getCurrentListView() : nullptr);
    if (view == nullptr)
        return;
    if (commandId == 101)
        view->newListFromSelection();
    else if (commandId == 111)
        view->showInfoForSelection();
}

CPKLibraryListViewBase::CPKLibraryListViewBase()
    : libraryManager (CPKLibraryManager::instance()),
      searchManager (CPKSearchManager::instance()),
      effectManager (CPKEffectManager::instance()),
      searchId (juce::Uuid::null())
{
    // Other threads post to the view: the weak reference they need is made here, on this thread.
    juce::WeakReference<juce::MessageListener> prepare (this);
    if (iconCache == nullptr)
        iconCache = new CIconImageCache();
    if (libraryManager != nullptr)
        libraryManager->addListener (this);
    if (searchManager != nullptr)
        searchManager->addListener (this);
    if (effectManager != nullptr)
        effectManager->addListener (this);
    // Set after the registrations, so that stopListening knows there is something to undo.
    listening = true;
}

CPKLibraryListViewBase::~CPKLibraryListViewBase() { stopListening(); }

// May be called more than once: the flag turns later calls, such as the one from the destructor,
// into no-ops. A view that is being taken apart can therefore leave the managers' listener lists
// early.
void CPKLibraryListViewBase::stopListening()
{
    if (! listening)
        return;
    listening = false;
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    if (searchManager != nullptr)
        searchManager->removeListener (this);
    if (libraryManager != nullptr)
        libraryManager->removeListener (this);
}

void CPKLibraryListViewBase::setUpTable (juce::TableListBox& table)
{
    // The map holds pointers into columnsDocument, so it is emptied before that document is
    // replaced.
    columnsById.clear();
    if (auto* r = CMBXResource::instance())
        columnsDocument = r->loadXml ("TableListBoxColumns", "xml");
    if (columnsDocument != nullptr)
        if (auto* section = columnsDocument->getChildByName (getColumnSectionName()))
            columnsElement = section->getChildByName ("Columns");
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0));
    table.setMultipleSelectionEnabled (true);
    table.setRowHeight (16);
    table.setHeaderHeight (22);
    if (columnsElement == nullptr)
        return;
    // The lookup is filled for the whole section before the header gets its first column, so
    // column attributes can already be found by ID while the header is being built.
    for (auto* column : columnsElement->getChildWithTagNameIterator ("Column"))
        columnsById.emplace (column->getIntAttribute ("ID", -1), column);
    for (auto* column : columnsElement->getChildWithTagNameIterator ("Column"))
    {
        const int id = column->getIntAttribute ("ID", -1);
        // A missing ID reads as -1. Header columns need a positive ID, so such an entry stays out
        // of the header.
        if (id < 1)
            continue;
        // A missing attribute counts as false, so a column is hidden unless the resource marks it
        // "Visible". One with only "Visible" and "Sortable" set gets just those two flags and
        // cannot be resized or dragged.
        int flags = 0;
        const std::pair<const char*, int> flagAttributes[] = {
            { "Visible", juce::TableHeaderComponent::visible },           { "Resizable", juce::TableHeaderComponent::resizable },
            { "Draggable", juce::TableHeaderComponent::draggable },       { "ColumnMenu", juce::TableHeaderComponent::appearsOnColumnMenu },
            { "Sortable", juce::TableHeaderComponent::sortable },         { "SortedForwards", juce::TableHeaderComponent::sortedForwards },
            { "SortedBackwards", juce::TableHeaderComponent::sortedBackwards }
        };
        for (auto& [name, flag] : flagAttributes)
            if (column->getBoolAttribute (name, false))
                flags |= flag;
        table.getHeader().addColumn (getLocalizedAttribute (column, "LocalizedKey", "Name"), id, column->getIntAttribute ("Width", 100),
                                     column->getIntAttribute ("MinWidth", 16), column->getIntAttribute ("MaxWidth", 500), flags);
    }
}

// Builds the menu from the "ItemPopup" entries of this view's section; the caller supplies the
// texts and the enabling rule. The result is never null: without a section or popup it is an empty
// menu.
std::unique_ptr<juce::PopupMenu> CPKLibraryListViewBase::itemMenuFromResource (
    const std::function<juce::String (const juce::XmlElement&, int)>& labelOf, const std::function<bool (const juce::XmlElement&, int)>& enabledFor)
{
    auto menu = std::make_unique<juce::PopupMenu>();
    auto* section = columnsDocument != nullptr ? columnsDocument->getChildByName (getColumnSectionName()) : nullptr;
    auto* popup = section != nullptr ? section->getChildByName ("ItemPopup") : nullptr;
    if (popup == nullptr)
        return menu;
    auto* commands = CPKCommandManager::instance();
    for (auto* entry : popup->getChildWithTagNameIterator ("MenuItem"))
    {
        const int id = entry->getIntAttribute ("ID", -1);
        // labelOf is asked only for IDs from 1 up, as 0 is what a popup menu returns when it is
        // dismissed. An empty label leaves the entry out.
        const auto label = id >= 1 ? labelOf (*entry, id) : juce::String();
        if (label.isEmpty())
            continue;
        // A command the window has not registered (no main window yet) would vanish from the menu:
        // the entry then stands as a plain one, and the view runs the command's work itself.
        const int commandId = entry->getIntAttribute ("CommandID", -1);
        // For a registered command the command manager supplies the text and the enabled state, so
        // enabledFor is not asked. A plain entry with a command ID needs the consent of both
        // enabledFor and the command manager.
        if (commandId >= 0 && commands != nullptr && commands->getApplicationCommandManager().getCommandForID (commandId) != nullptr)
            menu->addCommandItem (&commands->getApplicationCommandManager(), commandId);
        else
            menu->addItem (id, label, enabledFor (*entry, id) && (commandId < 0 || commands == nullptr || commands->isCommandEnabled (commandId)),
                           false);
    }
    // Done after the loop, when the menu holds its entries.
    if (commands != nullptr)
        CPKMenuShortcut::nameKeys (*menu, commands->getApplicationCommandManager());
    return menu;
}

void CPKLibraryListViewBase::showInfoForSelectedRows (CPKListData* list)
{
    if (list == nullptr)
        return;
    // Each entry is retained as it is collected, because the information window is modal and the
    // list may be rebuilt while it is open. Rows that hold no CPKItemData are passed over.
    juce::Array<CPKLibData*> items;
    const auto rows = getSelectedRows();
    for (int i = 0; i < rows.size(); ++i)
        if (auto* entry = getRowItemData (rows[i]))
        {
            entry->retain();
            items.add (entry);
        }
    list->retain();
    // The manager is copied to a local because the view itself may be deleted while the window
    // runs; after showModal only locals are used. Each retain above is matched by one release,
    // through the manager when there is one.
    auto* manager = libraryManager;
    CPKItemInfoWindow::showModal (list, items, 0, 0);
    for (auto* item : items)
        manager != nullptr ? manager->releaseItem (item) : item->release();
    manager != nullptr ? manager->releaseItem (list) : list->release();
}

void CPKLibraryListViewBase::paintListRowBackground (juce::Graphics& g, int row, int width, int height, bool selected, bool focused)
{
    // Unselected rows alternate between two opaque greys, row 0 taking the darker one. A selected
    // row gets a translucent tint over what lies beneath, stronger (alpha 0x6F against 0x2F) while
    // the table has the keyboard focus.
    juce::Colour colour;
    if (! selected)
        colour = juce::Colour ((row % 2) != 0 ? 0xFF4D4D4Du : 0xFF333333u);
    else
        colour = juce::Colour (focused ? 0x6FC59B0Au : 0x2FC59B0Au);
    g.fillAll (colour);
    g.setColour (juce::Colour (0x50000000));
    g.drawLine ((float) width - 1.0f, 0.0f, (float) width - 1.0f, (float) height);
}

int CPKLibraryListViewBase::countDisplayedRows()
{
    // The lock keeps the list from being exchanged between fetching it and reading its size.
    CMBXScopedLock guard (viewLock);
    auto* list = getDisplayedList();
    return list != nullptr ? (int) list->children.size() : 0;
}

void CPKLibraryListViewBase::paintTableRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    auto* table = getTableListBox();
    // Passing true counts focus in a child of the table too, so the rows keep the focused tint
    // while a component inside a cell has the keyboard.
    paintListRowBackground (g, row, width, height, selected, table != nullptr && table->hasKeyboardFocus (true));
}

void CPKLibraryListViewBase::paintCellSeparator (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (0x50000000));
    g.drawLine ((float) width - 1.0f, 0.0f, (float) width - 1.0f, (float) height);
}

// Follows the table's contract for cell components: the one passed in is either reused and
// returned, or deleted here and replaced. A row that scrolls into view can thus take over another
// row's cell, which is why every displayed field is set again below.
juce::Component* CPKLibraryListViewBase::refreshStatusCell (juce::Component* existing, CPKItemData* entry, int status, bool selected)
{
    auto* cell = dynamic_cast<CPKSongStatusComponent*> (existing);
    if (cell == nullptr)
    {
        delete existing;
        cell = new CPKSongStatusComponent (this);
    }
    auto* element = entry != nullptr ? entry->getXml() : nullptr;
    // An entry marked "Invalid" shows status 7 whatever status the caller passed.
    if (element != nullptr && element->getBoolAttribute ("Invalid", false))
        status = 7;
    // orderIndex counts from 0 and the cell from 1, so index 4 shows as 5; 0 stands for no entry.
    cell->number = entry != nullptr ? entry->orderIndex + 1 : 0;
    cell->status = status;
    // A refresh starts the animation again from its first frame.
    cell->animationCounter = 0;
    cell->animationFrame = 0;
    cell->rowSelected = selected;
    cell->repaint();
    return cell;
}

void CPKLibraryListViewBase::setUpCellLabel (CPKListCellName& cell, int row, int columnId, bool selected)
{
    auto& label = cell.getLabel();
    label.setJustificationType (juce::Justification (getColumnJustification (getColumnStringAttribute (columnId, "ValueType"))));
    // The label carries its row and column because the table reuses cells; without this update, a
    // click or an edit would be taken for the row shown there before.
    label.row = row;
    label.columnId = columnId;
    label.editOnClick = getColumnBoolAttribute (columnId, "Editable");
    cell.setSelected (selected, true);
}

// postMessage takes ownership of the message, so it is not deleted here.
void CPKLibraryListViewBase::post (int code) { postMessage (new CPKPostedMessage (code)); }

//==================================================================================================
CPKLibData* CPKLibraryListViewBase::getRowItem (int row)
{
    // No lock is taken and no reference added, so the entry may be used only as long as the list
    // keeps it. A row number can outlive a longer list, for instance in a paint or a selection,
    // and then gives null instead of an overrun.
    auto* list = getDisplayedList();
    if (list == nullptr || row < 0 || row >= (int) list->children.size())
        return nullptr;
    return list->children[(size_t) row];
}

// Null stands both for a row outside the list and for an entry of another class.
CPKItemData* CPKLibraryListViewBase::getRowItemData (int row) { return dynamic_cast<CPKItemData*> (getRowItem (row)); }

juce::XmlElement* CPKLibraryListViewBase::getRowXml (int row)
{
    auto* entry = getRowItem (row);
    return entry != nullptr ? entry->getXml() : nullptr;
}

const juce::XmlElement* CPKLibraryListViewBase::findColumn (int columnId) const
{
    // The element found belongs to columnsDocument and must not be kept beyond the next
    // setUpTable.
    const auto found = columnsById.find (columnId);
    return found != columnsById.end() ? found->second : nullptr;
}

bool CPKLibraryListViewBase::getColumnBoolAttribute (int columnId, const juce::String& name) const
{
    auto* column = findColumn (columnId);
    return column != nullptr && column->getBoolAttribute (name, false);
}

juce::String CPKLibraryListViewBase::getColumnStringAttribute (int columnId, const juce::String& name) const
{
    auto* column = findColumn (columnId);
    // An unknown column and a missing attribute both give an empty string, so callers cannot tell
    // them apart.
    return column != nullptr ? column->getStringAttribute (name) : juce::String();
}

//==================================================================================================
juce::SparseSet<int> CPKLibraryListViewBase::getSelectedRows()
{
    auto* table = getTableListBox();
    return table != nullptr ? table->getSelectedRows() : juce::SparseSet<int>();
}

void CPKLibraryListViewBase::clearSelection()
{
    // The notification lets the table's model react to the lost selection, unlike the silent
    // change in restoreSelectionFromMarks.
    if (auto* table = getTableListBox())
        table->setSelectedRows ({}, juce::sendNotification);
}

bool CPKLibraryListViewBase::selectionContainsType (const juce::StringArray& types)
{
    const auto rows = getSelectedRows();
    // Stops at the first match: one item of a listed type is enough, whatever else is selected.
    for (int i = 0; i < rows.size(); ++i)
        if (auto* item = getRowItemData (rows[i]))
            if (auto* e = item->getXml(); e != nullptr && types.contains (e->getStringAttribute ("Type")))
                return true;
    return false;
}

bool CPKLibraryListViewBase::selectionContainsProgram()
{
    return selectionContainsType ({ "Effect", "EffectEx" }) || selectionContainsType ({ "Sieve", "Sieve_200" });
}

bool CPKLibraryListViewBase::isMarkedSelected (const CPKLibData* entry)
{
    return entry != nullptr && selectionMarks().count (masterIdOf (entry)) != 0;
}

// Brings the marks of the shown items in line with the table's selection and leaves all others
// alone. With A, B and C shown, B and Z marked and only C selected, the marks afterwards are C and
// Z.
void CPKLibraryListViewBase::storeSelectionMarks()
{
    CMBXScopedLock guard (viewLock);
    auto* list = getDisplayedList();
    if (list == nullptr)
        return;
    auto& marks = selectionMarks();
    // All shown items are unmarked before the selected ones are marked. In a single pass, an
    // unselected row could erase the mark just set by a selected row with the same master.
    for (auto* entry : list->children)
        marks.erase (masterIdOf (entry));
    const auto rows = getSelectedRows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i] >= 0 && rows[i] < (int) list->children.size())
            marks.insert (masterIdOf (list->children[(size_t) rows[i]]));
}

void CPKLibraryListViewBase::restoreSelectionFromMarks()
{
    CMBXScopedLock guard (viewLock);
    auto* list = getDisplayedList();
    auto* table = getTableListBox();
    if (list == nullptr || table == nullptr)
        return;
    juce::SparseSet<int> rows;
    const auto& marks = selectionMarks();
    // Ranges are half-open, so row i is added as i to i + 1. If several rows share a marked
    // master, all of them become selected.
    for (size_t i = 0; i < list->children.size(); ++i)
        if (marks.count (masterIdOf (list->children[i])) != 0)
            rows.addRange ({ (int) i, (int) i + 1 });
    // Sent without notification, as putting a selection back is not a new choice for the model to
    // act on.
    table->setSelectedRows (rows, juce::dontSendNotification);
}

//==================================================================================================
double CPKLibraryListViewBase::verticalPositionOf (const juce::TableListBox& table)
{
    auto* viewport = table.getViewport();
    if (viewport == nullptr)
        return 0.0;
    // The position is a share of the scrollable distance, not of the content. With content 1600
    // high, a view of 400 and the top at 300, it is 300 / 1200 = 0.25. Content that fits the view
    // has no distance to divide by and gives 0.
    const int scrollable = viewport->getViewedComponent() != nullptr
                               ? viewport->getViewedComponent()->getHeight() - viewport->getViewHeight()
                               : 0;
    return scrollable > 0 ? (double) viewport->getViewPositionY() / (double) scrollable : 0.0;
}

void CPKLibraryListViewBase::setVerticalPosition (juce::TableListBox& table, double proportion)
{
    auto* viewport = table.getViewport();
    if (viewport == nullptr)
        return;
    // The same distance as in verticalPositionOf, so 0.25 of 1200 leads back to 300. The view must
    // already have its size and content, otherwise the distance is 0 and the list stays at the
    // top.
    const int scrollable = viewport->getViewedComponent() != nullptr
                               ? viewport->getViewedComponent()->getHeight() - viewport->getViewHeight()
                               : 0;
    // To the nearest pixel, as stored: a position moved to a row boundary would be written back as
    // another proportion than the one read.
    const int y = juce::jmax (0, juce::roundToInt (juce::jlimit (0.0, 1.0, proportion) * juce::jmax (0, scrollable)));
    viewport->setViewPosition (viewport->getViewPositionX(), y);
}

// Works out the scroll position that shows a row with a row boundary at the top edge. It uses only
// its arguments, all in pixels, and revealRow applies the result.
int CPKLibraryListViewBase::revealedTop (int viewTop, int viewHeight, int rowTop, int rowHeight, int contentHeight)
{
    // The row height is a divisor below.
    if (rowHeight <= 0 || viewHeight <= 0)
        return viewTop;
    const int rowBottom = rowTop + rowHeight;
    const bool aligned = viewTop % rowHeight == 0;
    if (aligned && rowTop >= viewTop && rowBottom <= viewTop + viewHeight)
        return viewTop;
    // A row above the view becomes the top row. For one below, the division rounds up: with rows
    // of 16 and a view of 100 at 0, row 7 ends at 128, so (128 - 100 + 15) / 16 * 16 = 32, and the
    // view from 32 to 132 shows it whole.
    int top = viewTop;
    if (rowTop < viewTop || viewHeight < rowHeight)
        top = rowTop;
    else if (rowBottom > viewTop + viewHeight)
        top = (rowBottom - viewHeight + rowHeight - 1) / rowHeight * rowHeight; // the first boundary that shows it
    else
        top = viewTop / rowHeight * rowHeight;
    // Never past the last boundary the content lets the view reach (the view stops at the content's
    // end): at the list's end a whole top row wins over a whole last row.
    const int last = juce::jmax (0, contentHeight - viewHeight);
    // With 20 rows of 16 and a view of 100, the content ends at 320 and the view can reach 220;
    // the last boundary before that is 208, so a wish for 224 becomes 208.
    return juce::jlimit (0, last / rowHeight * rowHeight, top);
}

void CPKLibraryListViewBase::revealRow (juce::TableListBox& table, int row)
{
    auto* viewport = table.getViewport();
    if (viewport == nullptr || row < 0 || row >= table.getNumRows())
        return;
    // Rows have one fixed height, so the row's top is simply its number times that height. The
    // horizontal position is passed on unchanged.
    const int rh = table.getRowHeight();
    const int content = viewport->getViewedComponent() != nullptr ? viewport->getViewedComponent()->getHeight() : 0;
    const int top = revealedTop (viewport->getViewPositionY(), viewport->getViewHeight(), row * rh, rh, content);
    viewport->setViewPosition (viewport->getViewPositionX(), top);
}

void CPKLibraryListViewBase::saveHeaderLayout()
{
    auto* table = getTableListBox();
    auto* node = getLibraryNode();
    if (table == nullptr || node == nullptr || libraryManager == nullptr)
        return;
    const auto layout = table->getHeader().toString();
    // A fixed nine decimals gives the same text for the same position, so the comparison below
    // reports a change only when the view has really moved.
    const auto position = juce::String (verticalPositionOf (*table), 9);
    bool changed = false;
    {
        // The tree lock covers the comparison and both writes, but it is let go before the
        // listeners are told, so they do not run under it.
        CMBXScopedLock guard (libraryManager->getTreeLock());
        if (auto* e = node->getXml())
        {
            // Compared before the attributes are overwritten; afterwards there would be no
            // difference left to find.
            changed = e->getStringAttribute ("TableHeaderLayout") != layout || e->getStringAttribute ("VerticalPosition") != position;
            e->setAttribute ("TableHeaderLayout", layout);
            e->setAttribute ("VerticalPosition", position);
        }
    }
    // The auto-save learns of the change from the library's listeners.
    if (changed)
        libraryManager->notifyLibraryContentsChanged (nullptr);
}

void CPKLibraryListViewBase::restoreHeaderLayout()
{
    auto* table = getTableListBox();
    auto* node = getLibraryNode();
    if (table == nullptr || node == nullptr)
        return;
    juce::String layout, position;
    // The two texts are copied out, under the tree lock when there is a manager, so the table can
    // be changed below without holding it.
    auto read = [&] {
        if (auto* e = node->getXml())
        {
            layout = e->getStringAttribute ("TableHeaderLayout");
            position = e->getStringAttribute ("VerticalPosition");
        }
    };
    if (libraryManager != nullptr)
    {
        CMBXScopedLock guard (libraryManager->getTreeLock());
        read();
    }
    else
        read();
    auto& header = table->getHeader();
    // The header takes over only a text whose root is its own; anything else keeps the columns.
    if (auto parsed = juce::parseXML (layout); parsed != nullptr && parsed->hasTagName ("TABLELAYOUT"))
        header.restoreFromString (layout);
    // A stored layout also carries widths, so columns that are not resizable get the resource's
    // width back. Passing false to getIndexOfColumnId finds hidden columns too.
    if (columnsElement != nullptr)
        for (auto* column : columnsElement->getChildWithTagNameIterator ("Column"))
        {
            const int id = column->getIntAttribute ("ID", -1);
            if (id >= 1 && ! column->getBoolAttribute ("Resizable", false) && header.getIndexOfColumnId (id, false) >= 0)
                header.setColumnWidth (id, column->getIntAttribute ("Width", 100));
        }
    // Text with other characters, such as "nan", counts as 0, the top of the list. The finite test
    // does the same for a result that is not a usable number, before it reaches the rounding in
    // setVerticalPosition.
    const double proportion = position.containsOnly ("0123456789.eE+-") && position.isNotEmpty() ? position.getDoubleValue() : 0.0;
    setVerticalPosition (*table, std::isfinite (proportion) ? proportion : 0.0);
}

//==================================================================================================
void CPKLibraryListViewBase::paint (juce::Graphics& g)
{
    auto* table = getTableListBox();
    // The text appears only when a model is set and reports no rows; a table still without a model
    // is not taken for an empty list.
    if (table == nullptr || table->getModel() == nullptr || table->getModel()->getNumRows() != 0)
        return;
    auto* fonts = CPKFontManager::instance();
    g.setFont ((fonts != nullptr ? fonts->getDefaultFont (18.0f) : juce::Font (18.0f)).boldened());
    g.setColour (juce::Colour (0xFFD3D3D3));
    g.drawText (getEmptyListText(), getLocalBounds(), juce::Justification::centred, true);
}

juce::Rectangle<int> CPKLibraryListViewBase::iconSquare (int width, int height)
{
    // Leaves at least one pixel around the icon on the tighter side. A cell of 30 by 16 gives a
    // square of 14 at x 8, y 1.
    const int size = juce::jmin (width, height) - 2;
    return { (width - size) / 2, (height - size) / 2, size, size };
}

namespace
{
void drawIcon (juce::Graphics& g, const juce::Image& image, int width, int height)
{
    if (! image.isValid())
        return;
    // Images are drawn with the context's current opacity, so it is reset in case earlier painting
    // left a translucent colour.
    g.setOpacity (1.0f);
    g.drawImage (image, CPKLibraryListViewBase::iconSquare (width, height).toFloat());
}
} // namespace

void CPKLibraryListViewBase::paintTypeIcon (juce::Graphics& g, int row, int width, int height, bool)
{
    auto* item = getRowItemData (row);
    auto* e = item != nullptr ? item->getXml() : nullptr;
    if (e == nullptr || iconCache == nullptr)
        return;
    const auto type = e->getStringAttribute ("Type");
    // Types outside the three groups keep -1 and get no icon.
    int index = -1;
    if (type == "Music")
        index = 0;
    else if (type == "Effect" || type == "EffectEx")
        index = 1;
    else if (type == "Sieve" || type == "Sieve_200")
        index = 2;
    if (index >= 0)
        drawIcon (g, iconCache->images[index], width, height);
}

void CPKLibraryListViewBase::paintPlaceIcon (juce::Graphics& g, int row, int width, int height, bool)
{
    auto* item = getRowItemData (row);
    auto* e = item != nullptr ? item->getXml() : nullptr;
    if (e == nullptr || iconCache == nullptr)
        return;
    // Everything not marked "Online", including an item without the attribute, gets the local
    // icon.
    drawIcon (g, iconCache->images[e->getStringAttribute ("Place") == "Online" ? 4 : 3], width, height);
}
