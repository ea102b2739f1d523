#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibraryListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKLibraryManager;
class CPKLibraryTreeViewPane;

// The soft shadow along the list pane's top and left edges; clicks pass through it.
class CPKListShadowPane : public juce::Component
{
public:
    CPKListShadowPane();
    bool hitTest (int, int) override { return false; }
    void paint (juce::Graphics& g) override;
    void resized() override {}
};

// The library browser: the library tree at the left, a resizer bar, and one list view for the node
// selected in the tree, re-created on every change of the selected node.
class CPKListPane : public juce::Component, public CPKLibraryListener, public CPKGuiManagerListener, public juce::MessageListener
{
public:
    static constexpr int recreateListViewMessage = 0x01233210;
    static constexpr int relayoutMessage = 0x88447755;

    class CCustomResizerBar : public juce::StretchableLayoutResizerBar
    {
    public:
        using juce::StretchableLayoutResizerBar::StretchableLayoutResizerBar;
        void paint (juce::Graphics& g) override;
        // The split the user drags is handed to the GUI manager as it changes: shutdown writes the
        // preferences before the pane goes.
        void hasBeenMoved() override;
    };

    CPKListPane();
    ~CPKListPane() override;

    virtual void refresh();
    void paint (juce::Graphics& g) override;
    void resized() override;
    void selectedLibraryChanged (CPKLibraryManager*) override;
    void sieveEditPanelShownChanged (CPKGuiManager*) override;
    void handleMessage (const juce::Message& message) override;

    juce::Component* getListView() const noexcept { return listView.get(); }
    CPKLibraryTreeViewPane* getTreePane() const noexcept { return treePane.get(); }
    CCustomResizerBar* getResizerBar() const noexcept { return resizerBar.get(); }
    juce::StretchableLayoutManager& getLayout() noexcept { return layout; }

private:
    void recreateListView();
    void layOutChildren();
    // The proportions of tree and list view as the layout has them now, to the GUI manager.
    void storeLayoutSizes();

    CPKLibraryManager* libraryManager;
    CPKGuiManager* guiManager;
    std::unique_ptr<CPKLibraryTreeViewPane> treePane;
    std::unique_ptr<juce::Component> listView;
    std::unique_ptr<CCustomResizerBar> resizerBar;
    juce::StretchableLayoutManager layout;
    juce::Image* backgroundImage = nullptr;
    std::unique_ptr<CPKListShadowPane> shadowPane;
};

// The list view for a node: a folder view, a local library view, or an empty area.
std::unique_ptr<juce::Component> createLibraryListView (CPKLibData* node, const juce::Uuid& itemToReveal, const juce::String& searchText);
