/*
 * Shows the library's lists as a tree of rows and turns clicks, drops, renames and deletions into
 * calls on the library manager. A row holds a counted pointer to its node for display, but code
 * that changes the library finds the node again by ID, since it may have been removed meanwhile.
 * The manager's callbacks only post messages; handleMessage does the tree work later. Child rows
 * are made when their parent row first opens, so code that looks for a row has to open the way to
 * it. Which rows are open is read from the preferences at construction and written back at
 * destruction.
 */
#include "common/panes/library/CPKLibraryTreeView.h"

#include "common/app/CPKLocalization.h"
#include "common/app/CPKPreferences.h"
#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/online/CPKSearchManager.h"
#include "common/panes/library/CPKLibraryDragText.h"
#include "common/panes/library/CPKLibraryImports.h"
#include "common/panes/library/CPKListCells.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"

namespace drag = plektra::librarydrag;

namespace
{
// Decides which children get a row: those that are CPKListData. Other children are left out of the
// tree.
bool isList (const CPKLibData* node) { return dynamic_cast<const CPKListData*> (node) != nullptr; }

juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

// A null node or one without XML reads as false, so "flag not set" does not prove that the node
// exists; callers that need the node test it themselves.
bool flagOf (const CPKLibData* node, const char* attribute)
{
    auto* e = node != nullptr ? node->getXml() : nullptr;
    return e != nullptr && e->getBoolAttribute (attribute, false);
}

void clearSearchText()
{
    if (auto* search = CPKSearchManager::instance())
        search->setSearchText ({});
}
} // namespace

//==================================================================================================
CPKLibraryTreeView::CPKLibraryTreeView (const juce::String& componentName) : CPKTreeView (componentName)
{
    auto* root = createRootItem();
    setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::TreeView::oddItemsColourId, juce::Colours::transparentBlack);
    setColour (juce::TreeView::evenItemsColourId, juce::Colours::transparentBlack);
    setIndentSize (12);
    setRootItem (root);
    setRootItemVisible (false);
    // The hidden root offers the user nothing to open it with, and its child rows are made only
    // when it opens.
    if (root != nullptr)
        root->setOpen (true);
    getViewport()->setScrollBarsShown (true, false);

    if (auto* prefs = CPKPreferences::instance())
        if (auto* section = prefs->getSectionElement (stateSection, false))
            if (auto* state = section->getFirstChildElement(); state != nullptr && state->hasTagName ("OPEN"))
            {
                // Rows are opened from a copy, so the walk does not depend on the preferences' own
                // element staying in place. The false leaves any stored selection out: the
                // selection comes from the library manager.
                const auto copy = std::make_unique<juce::XmlElement> (*state);
                restoreOpennessState (*copy, false);
            }

    if (auto* manager = CPKLibraryManager::instance())
        manager->addListener (this);
}

CPKLibraryTreeView::~CPKLibraryTreeView()
{
    // Listening ends before the rows go, so no library callback reaches a half-destroyed tree.
    if (auto* manager = CPKLibraryManager::instance())
        manager->removeListener (this);
    // Has to run before deleteRootItem: the openness is read from the rows themselves.
    saveState();
    deleteRootItem();
}

void CPKLibraryTreeView::saveState()
{
    // Without a root item there is no state, and the section saved earlier stays as it was.
    if (auto state = getOpennessState (true))
        if (auto* prefs = CPKPreferences::instance())
        {
            auto* section = new juce::XmlElement (stateSection);
            section->addChildElement (state.release());
            prefs->setSectionElement (section);
        }
}

// Gives null both for text that is not XML and for XML whose root is not OPEN, so a caller needs
// just one test.
std::unique_ptr<juce::XmlElement> CPKLibraryTreeView::parseOpenness (const juce::String& t)
{
    auto state = juce::parseXML (t);
    if (state == nullptr || ! state->hasTagName ("OPEN"))
        return nullptr;
    return state;
}

juce::TreeViewItem* CPKLibraryTreeView::createRootItem()
{
    // A null result leaves the tree without rows; the constructor allows for that.
    auto* manager = CPKLibraryManager::instance();
    if (manager == nullptr || manager->getRoot() == nullptr)
        return nullptr;
    return new CPKLibraryTreeViewItem (manager->getRoot(), this);
}

void CPKLibraryTreeView::selectedLibraryChanged (CPKLibraryManager* manager)
{
    const auto id = manager->getSelectedLibraryId();
    if (id.isNull())
        return;
    // Posted first and so handled first: the row is selected, then one of the two fixed folders is
    // opened if it is the one selected.
    postMessage (new CPKPostedMessage (selectLibraryMessage));
    if (id == juce::Uuid (CPKLibraryManager::localFolderId) || id == juce::Uuid (CPKLibraryManager::myLibraryFolderId))
        postMessage (new CPKUuidMessage (openNodeMessage, id));
}

void CPKLibraryTreeView::libraryAdded (CPKLibraryManager*, CPKLibData*) { postMessage (new CPKPostedMessage (libraryAddedMessage)); }

void CPKLibraryTreeView::handleMessage (const juce::Message& message)
{
    // Messages carrying an ID end here whatever their code; one with another code is dropped and
    // does not reach the base class.
    if (auto* u = dynamic_cast<const CPKUuidMessage*> (&message))
    {
        if (u->intParameter1 == openNodeMessage)
            openTopLevelNode (u->getUuid());
        return;
    }
    switch (CPKPostedMessage::idOf (message))
    {
        case selectLibraryMessage:
        {
            auto* manager = CPKLibraryManager::instance();
            if (manager == nullptr)
                return;
            CPKLibData* node = nullptr;
            {
                // The node is retained under the lock, so it stays valid after the lock is let go;
                // the releaseItem below gives that count back.
                CMBXScopedLock guard (manager->getTreeLock());
                node = manager->getSelectedNode();
                if (node != nullptr)
                    node->retain();
            }
            selectItemForNode (getRootItem(), node);
            manager->releaseItem (node);
            return;
        }
        case libraryAddedMessage:
            rebuildRoot();
            // The tree sizes its rows' area on its own later message: scrolled now, the new rows
            // are not there yet to scroll to.
            postMessage (new CPKPostedMessage (scrollToLastRowMessage));
            return;
        case scrollToLastRowMessage: scrollToLastRow(); return;
        default: CPKTreeView::handleMessage (message);
    }
}

void CPKLibraryTreeView::openTopLevelNode (const juce::Uuid& id)
{
    // Opens the row by way of the openness state: the current state gets one more OPEN child and
    // is restored. With A open and B asked for, the state goes from OPEN(A) to OPEN(A, B). The ID
    // string matches the row because getUniqueName returns the same string. Only direct children
    // of the state's root are looked at, hence top-level nodes only.
    auto state = getOpennessState (true);
    if (state == nullptr)
        return;
    const auto name = id.toString();
    // Already open: return without restoring or rebuilding.
    for (auto* child : state->getChildWithTagNameIterator ("OPEN"))
        if (child->getStringAttribute ("id") == name)
            return;
    state->createNewChildElement ("OPEN")->setAttribute ("id", name);
    restoreOpennessState (*state, false);
    postRebuild();
}

CPKLibraryTreeViewItem* CPKLibraryTreeView::findItemForNode (juce::TreeViewItem* item, const juce::Uuid& nodeId)
{
    // Searches depth first below the item; the item itself is not compared. Only rows that exist
    // can be found, so nodes under a row that was never opened give null.
    if (item == nullptr)
        return nullptr;
    for (int i = 0; i < item->getNumSubItems(); ++i)
    {
        auto* sub = dynamic_cast<CPKLibraryTreeViewItem*> (item->getSubItem (i));
        if (sub == nullptr)
            continue;
        if (sub->getNodeId() == nodeId)
            return sub;
        if (auto* found = findItemForNode (sub, nodeId))
            return found;
    }
    return nullptr;
}

void CPKLibraryTreeView::selectItemForNode (juce::TreeViewItem* root, CPKLibData* node)
{
    auto* manager = CPKLibraryManager::instance();
    if (root == nullptr || node == nullptr || manager == nullptr)
        return;
    std::vector<juce::Uuid> path;
    {
        // Climbs from the node to the top, putting each ID in front, so the path reads from the
        // top down. The root, which has no parent, is left out: for root > F > L the path is F, L.
        CMBXScopedLock guard (manager->getTreeLock());
        for (auto* at = node; at != nullptr && at->parent != nullptr; at = at->parent)
            path.insert (path.begin(), at->id);
    }
    // The node is the root itself or hangs under nothing, so there is no row to select.
    if (path.empty())
        return;
    auto* current = root;
    for (auto& id : path)
    {
        // Opening creates the child rows that the search below needs.
        if (! current->isOpen())
            current->setOpen (true);
        CPKLibraryTreeViewItem* found = nullptr;
        for (int i = 0; i < current->getNumSubItems() && found == nullptr; ++i)
        {
            auto* sub = dynamic_cast<CPKLibraryTreeViewItem*> (current->getSubItem (i));
            if (sub == nullptr)
                continue;
            // Looks below each child row as well, so a row that sits deeper than the next level is
            // still found.
            found = sub->getNodeId() == id ? sub : findItemForNode (sub, id);
        }
        if (found == nullptr)
            return; // a node of the path has no row: leave the selection as it is
        current = found;
    }
    // The target is opened too, so its own lists show once it is selected.
    if (! current->isOpen())
        current->setOpen (true);
    current->setSelected (true, true);
    scrollToKeepItemVisible (current);
}

void CPKLibraryTreeView::scrollToLastRow()
{
    // Rows count from 0: with 5 rows the last is row 4. An empty tree does not scroll.
    const int rows = getNumRowsInTree();
    if (rows > 0)
        if (auto* item = getItemOnRow (rows - 1))
            scrollToKeepItemVisible (item);
}

//==================================================================================================
CPKLibraryTreeViewItem::CPKLibraryTreeViewItem (CPKLibData* n, CPKLibraryTreeView* tree)
    : manager (CPKLibraryManager::instance()), node (n), nodeId (n != nullptr ? n->id : juce::Uuid::null()), treeView (tree)
{
    // The row's own count on the node, given back in the destructor; it keeps the pointer valid
    // even after the node leaves the library.
    if (node != nullptr)
        node->retain();
    setLinesDrawnForSubItems (false);
    if (node != nullptr)
        icon.reset (loadImageNamedByAttribute (node->getXml(), "Icon"));
    // After a rebuild the new row of the selected library selects itself, which carries the
    // selection over. The root has no parent and is left out.
    if (manager != nullptr && node != nullptr && node->parent != nullptr && manager->getSelectedLibraryId() == nodeId)
        setSelected (true, true);
}

CPKLibraryTreeViewItem::~CPKLibraryTreeViewItem()
{
    // Counts go back through the manager while there is one; without it the node is released
    // directly.
    if (manager != nullptr)
        manager->releaseItem (node);
    else if (node != nullptr)
        node->release();
}

bool CPKLibraryTreeViewItem::hasFlag (const char* attribute) const
{
    if (manager == nullptr)
        return flagOf (node, attribute);
    // The XML is read under the tree lock, so callers need not take it for a single flag.
    CMBXScopedLock guard (manager->getTreeLock());
    return flagOf (node, attribute);
}

juce::String CPKLibraryTreeViewItem::tagName() const
{
    auto* e = node != nullptr ? node->getXml() : nullptr;
    return e != nullptr ? e->getTagName() : juce::String();
}

bool CPKLibraryTreeViewItem::mightContainSubItems()
{
    if (node == nullptr || manager == nullptr)
        return false;
    CMBXScopedLock guard (manager->getTreeLock());
    // One child list is enough. A node holding only other kinds of children is shown as having
    // nothing to open, in line with the rows itemOpennessChanged makes.
    for (auto* child : node->children)
        if (isList (child))
            return true;
    return false;
}

juce::String CPKLibraryTreeViewItem::getUniqueName() const { return nodeId.toString(); }

void CPKLibraryTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    // Rows are made on the first opening and kept on closing, so opening again adds no duplicates.
    if (! isNowOpen || getNumSubItems() > 0 || node == nullptr || manager == nullptr)
        return;
    std::vector<CPKLibData*> lists;
    {
        CMBXScopedLock guard (manager->getTreeLock());
        for (auto* child : node->children)
            if (isList (child))
                lists.push_back (child);
        // The rows take their counts while the lists cannot go.
        for (auto* list : lists)
            list->retain();
    }
    for (auto* list : lists)
    {
        // The new row takes a count of its own in its constructor, so the count taken above can be
        // given back straight away.
        addSubItem (new CPKLibraryTreeViewItem (list, treeView));
        manager->releaseItem (list);
    }
}

std::unique_ptr<juce::Component> CPKLibraryTreeViewItem::createItemComponent()
{
    auto c = std::make_unique<CPKLibraryTreeViewItemComponent> (this);
    // Borrowed: the row owns the icon, and the component must not use it after the row is gone.
    c->icon = icon.get();
    juce::String name;
    if (manager != nullptr && node != nullptr)
    {
        CMBXScopedLock guard (manager->getTreeLock());
        if (auto* e = node->getXml())
        {
            // Only an attribute that is present and true blocks renaming; a missing one leaves the
            // name editable.
            c->editable = ! e->getBoolAttribute ("CantEditName", false);
            name = getLocalizedAttribute (e, "LocalizedKey", "Name");
        }
    }
    c->getLabel().setText (name, false);
    lastComponent = c.get();
    return c;
}

void CPKLibraryTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (! isSelected())
        return;
    // Focus anywhere inside the tree counts, including a name being edited. The colour is the same
    // either way and only its alpha differs: 0x6F is about 44 % opaque, 0x2F about 18 %.
    const bool focused = treeView != nullptr && treeView->hasKeyboardFocus (true);
    g.setColour (juce::Colour (focused ? 0x6FC59B0Au : 0x2FC59B0Au));
    g.fillRect (0, 0, width, height);
}

void CPKLibraryTreeViewItem::itemClicked (const juce::MouseEvent& e)
{
    CPKTreeViewItem::itemClicked (e);
    if (! e.mods.isRightButtonDown())
        return;
    // The menu runs a modal loop, in which a posted rebuild may delete this row: keep the ID only.
    const auto id = nodeId;
    // Copied before the menu for the same reason as the ID: the question asked later needs it.
    const auto tag = tagName();
    juce::PopupMenu menu;
    menu.addItem (1, "Delete", ! hasFlag ("CantDelete"));
    if (menu.show() != 1)
        return;
    // From here on no member of the row is used, the manager is fetched anew, and the flag is read
    // again because the library may have changed while the menu was open.
    auto* m = CPKLibraryManager::instance();
    if (m == nullptr || flagOf (m->findNode (id, nullptr, true), "CantDelete"))
        return;
    // Both functions work only from their arguments and the shared instances, so they may run
    // after the row was deleted.
    if (confirmNodeDeletion (tag))
        removeNodeById (id);
}

void CPKLibraryTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    // Stops the round trip: when selectItemForNode selects the row of the library the manager
    // already has, nothing is set again.
    if (! isNowSelected || manager == nullptr || manager->getSelectedLibraryId() == nodeId)
        return;
    // The row's count keeps the node alive after its removal, so the stored pointer cannot tell
    // whether it is still in the library; the lookup by ID can.
    auto* current = manager->findNode (nodeId, nullptr, true);
    if (current == nullptr)
        return; // removed; the rebuild that follows drops this row
    clearSearchText();
    manager->setSelectedLibrary (current, false);
}

juce::var CPKLibraryTreeViewItem::getDragSourceDescription()
{
    // An empty value tells the tree view not to start a drag.
    if (node == nullptr || hasFlag ("CantMove"))
        return {};
    juce::String description;
    {
        CMBXScopedLock guard (manager->getTreeLock());
        if (auto* e = node->getXml())
            description = drag::describeTreeNode (*e);
    }
    return description;
}

// Reads CantEdit, not the CantEditName that createItemComponent uses for the label.
bool CPKLibraryTreeViewItem::isEditable() { return node != nullptr && ! hasFlag ("CantEdit"); }

void CPKLibraryTreeViewItem::deleteItem()
{
    if (hasFlag ("CantDelete"))
        return;
    // The question is modal: this row may be gone when it returns.
    const auto id = nodeId;
    if (! confirmNodeDeletion (tagName()))
        return;
    removeNodeById (id);
}

bool CPKLibraryTreeViewItem::confirmNodeDeletion (const juce::String& tag)
{
    auto* prefs = CPKPreferences::instance();
    // Answers yes without asking when there are no preferences or the warning is switched off;
    // with no stored value the question is asked.
    if (prefs == nullptr || ! prefs->getBoolValue ("ListView", "ListView", "ItemsDeletionWarning", true))
        return true;
    const bool folder = tag == "Folder";
    // Declared before the alert and so destroyed after it, which keeps the button valid for as
    // long as the alert may refer to it.
    juce::ToggleButton dontAsk;
    const auto alert = makeDontAskAgainQuestion (
        text (folder ? "AlertDialogWindow_DeletingFolder_Title" : "AlertDialogWindow_DeletingSourceList_Title"),
        folder ? text ("AlertDialogWindow_DeletingFolder_Message") : juce::String(), dontAsk);
    const int result = alert->runModalLoop();
    if (result != 1)
        return false;
    // Stored only after a yes: ticking the box and then cancelling leaves the warning on. The
    // preferences are fetched again because the modal loop ran in between.
    if (dontAsk.getToggleState())
        if (auto* p = CPKPreferences::instance())
            p->setIntValue ("ListView", "ListView", "ItemsDeletionWarning", 0);
    return true;
}

void CPKLibraryTreeViewItem::removeNodeById (const juce::Uuid& id)
{
    auto* m = CPKLibraryManager::instance();
    if (m == nullptr)
        return;
    CPKLibData* node = nullptr;
    CPKLibData* parent = nullptr;
    {
        CMBXScopedLock guard (m->getTreeLock());
        node = m->findNode (id, nullptr, true);
        // Time has passed since the caller's test, so existence and CantDelete are tested again
        // under the lock.
        if (node == nullptr || flagOf (node, "CantDelete"))
            return;
        // The parent is needed for the new selection after the lock is released and its child
        // removed, so it gets a count until then.
        parent = node->parent;
        if (parent != nullptr)
            parent->retain();
    }
    clearSearchText();
    m->removeNode (node, false);
    if (parent != nullptr)
    {
        // The selection moves to the parent only after the removal; a node without a parent leaves
        // the selection to the manager.
        m->setSelectedLibrary (parent, false);
        m->releaseItem (parent);
    }
}

//==================================================================================================
CPKLibraryTreeViewItemComponent::CPKLibraryTreeViewItemComponent (CPKLibraryTreeViewItem* item)
    : CPKTreeViewItemComponent (item, juce::String()), manager (CPKLibraryManager::instance())
{
}

void CPKLibraryTreeViewItemComponent::labelTextChanged (juce::Label* l)
{
    auto* item = libraryItem();
    if (item == nullptr || manager == nullptr || l == nullptr)
        return;
    const auto newName = l->getText();
    // Carries the outcome out of the locked block, so that the listeners and the save run without
    // this lock held.
    bool changed = false;
    {
        CMBXScopedLock guard (manager->getTreeLock());
        // An unchanged name writes nothing, and so causes neither a notification nor a save.
        if (auto* node = manager->findNode (item->getNodeId(), nullptr, true))
            if (auto* e = node->getXml(); e != nullptr && e->getStringAttribute ("Name") != newName)
            {
                e->setAttribute ("Name", newName);
                changed = true;
            }
    }
    // A name typed in is kept as a Save is; the listeners hear of it first.
    if (changed)
    {
        manager->notifyLibraryContentsChanged (nullptr);
        manager->saveUserChange();
    }
}

bool CPKLibraryTreeViewItemComponent::acceptsDescription (CPKLibraryManager& m, CPKLibData* target, const juce::String& description)
{
    if (target == nullptr || flagOf (target, "CantEdit"))
        return false;
    auto* e = target->getXml();
    if (e == nullptr)
        return false;
    // What a target takes depends on its tag: a Folder takes tree nodes, a Library without a
    // MasterLibrary takes library items, and anything else refuses.
    if (e->hasTagName ("Folder"))
    {
        const auto id = drag::readTreeNodeId (description);
        // Refuses descriptions that yield no tree node ID, and a folder dropped on itself.
        if (! id || *id == target->id)
            return false;
        auto* dragged = m.findNode (*id, nullptr, true);
        // A folder never goes into itself or anything below it.
        return dragged != nullptr && m.canMoveInto (dragged, target) && ! m.isDescendantOf (*id, target->id);
    }
    if (e->hasTagName ("Library"))
        return e->getStringAttribute ("MasterLibrary").isEmpty() && drag::parseWithRoot (description, "LibraryItems") != nullptr;
    return false;
}

void CPKLibraryTreeViewItemComponent::dropDescription (CPKLibraryManager& m, CPKLibData* target, const juce::String& description,
                                                       CPKLibraryTreeView* tree)
{
    // The target is tested again here and not taken as accepted: the library can change between
    // hovering and dropping.
    if (target == nullptr || flagOf (target, "CantEdit") || target->getXml() == nullptr)
        return;
    auto* e = target->getXml();
    if (e->hasTagName ("Folder"))
    {
        const auto id = drag::readTreeNodeId (description);
        if (! id || *id == target->id)
            return;
        auto* dragged = m.findNode (*id, nullptr, true);
        // The move comes last in the condition, so it is tried only after the other tests pass; if
        // it fails, nothing is scrolled.
        if (dragged == nullptr || m.isDescendantOf (*id, target->id) || ! m.moveNode (dragged, target, 0))
            return;
        // Brings the receiving folder's row into view, not that of the moved node. The tree may be
        // null, in which case the move alone is done.
        if (tree != nullptr)
            if (auto* row = tree->findItemByUniqueName (target->id.toString(), true))
                tree->scrollToKeepItemVisible (row);
        return;
    }
    // Each ID is handled on its own: one that finds no item is skipped and the rest are still
    // added.
    if (e->hasTagName ("Library") && e->getStringAttribute ("MasterLibrary").isEmpty())
        for (auto& id : drag::readItemIds (description))
            if (auto* item = m.findItem (id, {}, nullptr, true))
                m.addItem (item, target, { true, true });
}

bool CPKLibraryTreeViewItemComponent::acceptsFiles (CPKLibData* target, const juce::StringArray& paths)
{
    if (paths.isEmpty())
        return false;
    // Only the first path is examined here. An .app directory is refused before the target is even
    // considered.
    const juce::File first (paths[0]);
    if (first.isDirectory() && first.getFileName().endsWith (".app"))
        return false;
    auto* e = target != nullptr ? target->getXml() : nullptr;
    if (e == nullptr || ! e->hasTagName ("Library") || e->getBoolAttribute ("CantEdit", false))
        return false;
    // The library's MasterLibrary value goes along, so what counts as importable can depend on it.
    return containsImportableFile (paths, e->getStringAttribute ("MasterLibrary"));
}

bool CPKLibraryTreeViewItemComponent::isInterestedInDragSource (const SourceDetails& details)
{
    auto* item = libraryItem();
    if (item == nullptr || manager == nullptr)
        return false;
    // The lookup gives null for a node that was removed; acceptsDescription answers false to that,
    // so a stale row takes no drop.
    return acceptsDescription (*manager, manager->findNode (item->getNodeId(), nullptr, true), details.description.toString());
}

void CPKLibraryTreeViewItemComponent::itemDropped (const SourceDetails& details)
{
    if (auto* item = libraryItem(); item != nullptr && manager != nullptr)
        dropDescription (*manager, manager->findNode (item->getNodeId(), nullptr, true), details.description.toString(),
                         item->getTree());
    CPKTreeViewItemComponent::itemDropped (details);
}

bool CPKLibraryTreeViewItemComponent::isInterestedInFileDrag (const juce::StringArray& paths)
{
    auto* item = libraryItem();
    if (item == nullptr || manager == nullptr)
        return false;
    return acceptsFiles (manager->findNode (item->getNodeId(), nullptr, true), paths);
}

void CPKLibraryTreeViewItemComponent::filesDropped (const juce::StringArray& paths, int x, int y)
{
    if (auto* item = libraryItem(); item != nullptr && manager != nullptr)
    {
        auto* target = manager->findNode (item->getNodeId(), nullptr, true);
        auto* e = target != nullptr ? target->getXml() : nullptr;
        if (e != nullptr && e->hasTagName ("Library") && ! e->getBoolAttribute ("CantEdit", false))
        {
            // The ID is copied before the selection changes, and the import is given this ID in
            // place of the pointer, so it does not rely on the node still existing when it runs.
            const auto id = target->id;
            manager->setSelectedLibrary (target, false);
            CPKLibraryImports::importLater (paths, id);
        }
    }
    // Reached for refused drops too, so the base class can finish its own handling of the drag.
    CPKTreeViewItemComponent::filesDropped (paths, x, y);
}

//==================================================================================================
CPKLibraryTreeViewPane::CPKLibraryTreeViewPane() : juce::Component ("LibraryTreeViewPane")
{
    // The tree must exist before setSize below: setting the size calls resized, which uses the
    // tree without a null test.
    tree = std::make_unique<CPKLibraryTreeView> ("LibraryTreeView");
    addAndMakeVisible (*tree);
    tree->setColour (juce::TreeView::linesColourId, juce::Colours::transparentBlack);
    // The pane takes no focus for itself, neither by keyboard nor by click, which leaves it to the
    // tree inside.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setSize (60, 100);
}

// Deleting the tree also writes its open rows to the preferences, through its destructor.
CPKLibraryTreeViewPane::~CPKLibraryTreeViewPane() { tree.reset(); }

// Leaves a margin of 10 at the left and 6 at the top, none at the right or bottom: a 60 by 100
// pane gives the tree 50 by 94.
void CPKLibraryTreeViewPane::resized() { tree->setBounds (10, 6, getWidth() - 10, getHeight() - 6); }
