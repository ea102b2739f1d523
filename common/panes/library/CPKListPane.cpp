/*
 * Builds the library browser's tree, resizer bar and list view, and swaps in a new list view when
 * the selected library changes. The change notification only posts a message; its handler builds
 * the new view from the selected node, installs it, tells the GUI manager and deletes the old one
 * last. One layout manager holds the split as items 0 (tree), 1 (bar) and 2 (list). Its
 * proportions come from the GUI manager at construction and go back to it when the bar moves and
 * on destruction.
 */
#include "common/panes/library/CPKListPane.h"

#include "common/gui/CPKPostedMessage.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKSearchManager.h"
#include "common/panes/library/CPKFolderView.h"
#include "common/panes/library/CPKLibraryTreeView.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "common/panes/library/CPKOnlineLibraryView.h"
#include "common/widgets/CPKImageManager.h"

// The result is never null: a null node, a node without XML or another tag or place gives a plain
// empty component, so callers may dereference it unchecked. They find out by a cast to
// CPKLibraryListViewBase whether they got a real list view.
std::unique_ptr<juce::Component> createLibraryListView (CPKLibData* node, const juce::Uuid& itemToReveal, const juce::String& searchText)
{
    if (auto* e = node != nullptr ? node->getXml() : nullptr)
    {
        if (e->getTagName() == "Folder")
            return std::make_unique<CPKFolderView> (node);
        if (e->getTagName() == "Library" && e->getStringAttribute ("Place") == "Local")
            return std::make_unique<CPKLocalLibraryView> (node, itemToReveal);
        if (e->getTagName() == "Library" && e->getStringAttribute ("Place") == "Online")
            return std::make_unique<CPKOnlineLibraryView> (node, searchText);
    }
    return std::make_unique<juce::Component>();
}

//==================================================================================================
CPKListShadowPane::CPKListShadowPane() : juce::Component ("PKListShadowPane") { setSize (600, 400); }

void CPKListShadowPane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xEF000000), 0.0f, 0.0f, juce::Colour (0x00000000), 0.0f, 7.0f, false));
    g.fillRect (0, 0, w, 7);
    // The gradient ends after 14 pixels and its transparent end colour carries on from there, so
    // filling the whole pane darkens only the left edge.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF000000), 0.0f, 0.0f, juce::Colour (0x00000000), 14.0f, 0.0f, false));
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colour (0xA2787878));
    g.fillRect (w - 1, 0, 1, h);
}

void CPKListPane::CCustomResizerBar::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (juce::Colour (0xFF161616));
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawLine (0.0f, 0.0f, 0.0f, h);
    g.drawLine (0.0f, 0.0f, w, 0.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (w - 1.0f, 0.0f, w - 1.0f, h);
    g.drawLine (0.0f, h - 1.0f, w, h - 1.0f);
    // The base class must paint last, because the opaque fill above would cover whatever it drew
    // before.
    juce::StretchableLayoutResizerBar::paint (g);
}

void CPKListPane::CCustomResizerBar::hasBeenMoved()
{
    // The base class calls the parent's resized(), which lays the children out again, so the
    // proportions stored below are those after the move.
    juce::StretchableLayoutResizerBar::hasBeenMoved();
    if (auto* pane = dynamic_cast<CPKListPane*> (getParentComponent()))
        pane->storeLayoutSizes();
}

//==================================================================================================
CPKListPane::CPKListPane()
    : juce::Component ("PKListPane"), libraryManager (CPKLibraryManager::instance()), guiManager (CPKGuiManager::instance())
{
    // The first weak reference to an object creates its shared pointer without a lock. Making one
    // here means that a later postMessage from another thread finds it ready instead of racing to
    // create it.
    juce::WeakReference<juce::MessageListener> prepare (this);
    shadowPane = std::make_unique<CPKListShadowPane>();
    addAndMakeVisible (*shadowPane);
    if (auto* images = CPKImageManager::instance())
        backgroundImage = images->getImage (0, "PaneBack_ListPane");
    treePane = std::make_unique<CPKLibraryTreeViewPane>();
    addAndMakeVisible (*treePane);

    auto* search = CPKSearchManager::instance();
    listView = createLibraryListView (libraryManager != nullptr ? libraryManager->getSelectedNode() : nullptr, juce::Uuid::null(),
                                      search != nullptr ? search->getSearchText() : juce::String());
    if (auto* view = dynamic_cast<CPKLibraryListViewBase*> (listView.get()))
        view->viewCreated();
    addAndMakeVisible (*listView);

    double library = -0.22, mainList = -0.78;
    if (guiManager != nullptr)
        guiManager->getLibraryLayoutRelativeSizes (library, mainList);
    layout.clearAllItems();
    // Negative sizes are fractions of the width, positive ones pixels. At a width of 600, -0.22
    // asks for 132 pixels for the tree, -0.009 lets either side shrink to about 5, and the bar
    // stays fixed at 5.
    layout.setItemLayout (0, -0.009, -0.991, library);
    layout.setItemLayout (1, 5, 5, 5);
    layout.setItemLayout (2, -0.009, -0.991, mainList);

    resizerBar = std::make_unique<CCustomResizerBar> (&layout, 1, true);
    addAndMakeVisible (*resizerBar);
    shadowPane->toFront (false);
    // This triggers the first resized(), so the children and the three layout items have to exist
    // by now; an earlier call would leave them unplaced.
    setSize (600, 400);

    if (libraryManager != nullptr)
        libraryManager->addListener (this);
    if (guiManager != nullptr)
    {
        guiManager->addListener (this);
        guiManager->setCurrentListView (listView.get());
    }
    // The list view goes above the shadow, which was brought to the front before, so the shadow
    // falls on the tree and the bar but not on the list. False keeps the keyboard focus where it
    // is.
    listView->toFront (false);
}

CPKListPane::~CPKListPane()
{
    if (guiManager != nullptr)
        guiManager->setSieveEditPanelShown (false);
    // A relayout posted by sieveEditPanelShownChanged would come too late for a pane being
    // destroyed, so the layout runs directly here, before its proportions are stored.
    layOutChildren();
    if (guiManager != nullptr)
    {
        storeLayoutSizes();
        guiManager->removeListener (this);
        // Another view may have become the current one meanwhile; only this pane's own pointer is
        // cleared.
        if (guiManager->getCurrentListView() == listView.get())
            guiManager->setCurrentListView (nullptr);
    }
    if (libraryManager != nullptr)
        libraryManager->removeListener (this);
    shadowPane.reset();
    // The bar points to the layout, which is declared after it and would otherwise be destroyed
    // before it.
    resizerBar.reset();
    listView.reset();
    treePane.reset();
}

// The layout reports negative fractions, the same form the constructor passes to setItemLayout:
// 132 of 600 pixels is stored as -0.22.
void CPKListPane::storeLayoutSizes()
{
    if (guiManager != nullptr)
        guiManager->setLibraryLayoutRelativeSizes (layout.getItemCurrentRelativeSize (0), layout.getItemCurrentRelativeSize (2));
}

void CPKListPane::refresh()
{
    repaint();
    resized();
}

void CPKListPane::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x73000000));
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
    if (backgroundImage != nullptr && backgroundImage->isValid())
        g.drawImage (*backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage->getWidth(), backgroundImage->getHeight());
}

void CPKListPane::layOutChildren()
{
    if (resizerBar == nullptr || treePane == nullptr || listView == nullptr)
        return;
    // The order must match the item indices 0, 1 and 2 of the layout. The last two arguments place
    // the children side by side and stretch them to the full height.
    juce::Component* children[] = { treePane.get(), resizerBar.get(), listView.get() };
    layout.layOutComponents (children, 3, 0, 0, getWidth(), getHeight(), false, true);
}

void CPKListPane::resized()
{
    if (shadowPane != nullptr)
        shadowPane->setBounds (0, 0, getWidth(), getHeight());
    layOutChildren();
}

void CPKListPane::recreateListView()
{
    auto* search = CPKSearchManager::instance();
    CPKLibData* node = nullptr;
    if (libraryManager != nullptr)
    {
        // The node is retained while the lock is held, so it cannot go away between here and the
        // building of the view, which runs without the lock.
        CMBXScopedLock guard (libraryManager->getTreeLock());
        node = libraryManager->getSelectedNode();
        if (node != nullptr)
            node->retain();
    }
    auto view = createLibraryListView (node, juce::Uuid::null(), search != nullptr ? search->getSearchText() : juce::String());
    if (libraryManager != nullptr)
        libraryManager->releaseItem (node);
    if (auto* v = dynamic_cast<CPKLibraryListViewBase*> (view.get()))
        v->viewCreated();
    // The old view stays alive, though detached, because the GUI manager still points to it until
    // setCurrentListView below. Deleting it here would leave that pointer dangling for a while.
    auto old = std::move (listView);
    if (old != nullptr)
        removeChildComponent (old.get());
    listView = std::move (view);
    addAndMakeVisible (*listView);
    listView->toFront (false);
    layOutChildren();
    if (guiManager != nullptr)
        guiManager->setCurrentListView (listView.get());
    if (auto* v = dynamic_cast<CPKLibraryListViewBase*> (listView.get()))
        v->updateCommandStates();
    old.reset();
}

void CPKListPane::selectedLibraryChanged (CPKLibraryManager*)
{
    // Always later, also on the message thread: the manager calls this under its tree lock, and
    // deleting the old view waits for any other thread still inside one of its notifications,
    // which may itself be waiting for that lock.
    postMessage (new CPKPostedMessage (recreateListViewMessage));
}

// Posted as well, so that the layout runs on the message thread after the notification has
// returned.
void CPKListPane::sieveEditPanelShownChanged (CPKGuiManager*) { postMessage (new CPKPostedMessage (relayoutMessage)); }

void CPKListPane::handleMessage (const juce::Message& message)
{
    switch (CPKPostedMessage::idOf (message))
    {
        case recreateListViewMessage: recreateListView(); break;
        case relayoutMessage: layOutChildren(); break;
        default: break;
    }
}
