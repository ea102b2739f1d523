#pragma once

#include "common/library/CPKLibraryListener.h"
#include "common/panes/library/CPKTreeView.h"

#include <functional>
#include <memory>

class CPKLibraryManager;
class CPKLibraryTreeView;

// The source list at the left of the browser: the folders and libraries of the library, the root
// hidden. It follows the manager's changes by rebuilding itself on the message thread and keeps
// the manager's selected node selected; the open folders are kept in the preferences.
class CPKLibraryTreeView : public CPKTreeView, public CPKLibraryListener
{
public:
    static constexpr const char* stateSection = "LibraryTreeViewState";

    explicit CPKLibraryTreeView (const juce::String& componentName);
    ~CPKLibraryTreeView() override;
    // [message] Stores the open folders and the scroll in the preferences (also done when it goes).
    void saveState();

    juce::TreeViewItem* createRootItem() override;

    // [any thread] Only post; the work is done in handleMessage.
    void selectedLibraryChanged (CPKLibraryManager*) override;
    void libraryIconChanged (CPKLibraryManager*, CPKLibData*) override { postRebuild(); }
    void libraryAdded (CPKLibraryManager*, CPKLibData*) override;
    void libraryRemoved (CPKLibraryManager*, CPKLibData*) override { postRebuild(); }

    void handleMessage (const juce::Message& message) override;

    void selectItemForNode (juce::TreeViewItem* root, CPKLibData* node);
    class CPKLibraryTreeViewItem* findItemForNode (juce::TreeViewItem* item, const juce::Uuid& nodeId);
    void scrollToLastRow();
    // Opens a top-level node by its ID unless it is open already.
    void openTopLevelNode (const juce::Uuid& id);

    // The openness text given back when the tree goes (tests read it without a preferences store).
    static std::unique_ptr<juce::XmlElement> parseOpenness (const juce::String& text);

private:
    enum Messages
    {
        selectLibraryMessage = 0x7EE0D001,
        libraryAddedMessage = 0x7EE0D002,
        scrollToLastRowMessage = 0x7EE0D003,
        openNodeMessage = 1
    };
};

// A row of the library tree: one folder or library node. The row holds a count on its node, so a
// node removed before the rebuild that follows is still safe to read; everything that outlives a
// modal alert is looked up again by ID.
class CPKLibraryTreeViewItem : public CPKTreeViewItem
{
public:
    CPKLibraryTreeViewItem (CPKLibData* node, CPKLibraryTreeView* treeView);
    ~CPKLibraryTreeViewItem() override;

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isEditable() override;
    void deleteItem() override;

    // Asks, unless the user switched the question off; true when the node may go.
    static bool confirmNodeDeletion (const juce::String& tag);
    // Removes the node and selects its parent (after the question, by ID).
    static void removeNodeById (const juce::Uuid& id);

    CPKLibData* getNode() const noexcept { return node; }
    const juce::Uuid& getNodeId() const noexcept { return nodeId; }
    CPKLibraryTreeView* getTree() const noexcept { return treeView; }

private:
    bool hasFlag (const char* attribute) const;
    juce::String tagName() const;

    CPKLibraryManager* manager;
    CPKLibData* node;
    juce::Uuid nodeId;
    CPKLibraryTreeView* treeView;
    std::unique_ptr<juce::Image> icon;
};

// The row component of the library tree: renames and the drops of nodes, items and files.
class CPKLibraryTreeViewItemComponent : public CPKTreeViewItemComponent
{
public:
    explicit CPKLibraryTreeViewItemComponent (CPKLibraryTreeViewItem* item);

    void labelTextChanged (juce::Label* label) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;

    // The acceptance rules, without a component (tests and the drops share them).
    static bool acceptsDescription (CPKLibraryManager& manager, CPKLibData* target, const juce::String& description);
    static bool acceptsFiles (CPKLibData* target, const juce::StringArray& paths);
    // The drop of a description; the target folder's row, when a node moved there.
    static void dropDescription (CPKLibraryManager& manager, CPKLibData* target, const juce::String& description,
                                 CPKLibraryTreeView* tree);

private:
    CPKLibraryTreeViewItem* libraryItem() const { return static_cast<CPKLibraryTreeViewItem*> (treeItem); }
    CPKLibraryManager* manager;
};

// The component that holds the tree in the list pane.
class CPKLibraryTreeViewPane : public juce::Component
{
public:
    CPKLibraryTreeViewPane();
    ~CPKLibraryTreeViewPane() override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    CPKLibraryTreeView& getTree() noexcept { return *tree; }

private:
    std::unique_ptr<CPKLibraryTreeView> tree;
};
