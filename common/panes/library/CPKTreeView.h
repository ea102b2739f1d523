#pragma once

#include "common/widgets/CPKOSTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

class CPKTreeViewItem;

// A tree view that rebuilds its items from their data at any time and keeps what the user had
// opened (and the scroll position) across the rebuild; Delete deletes the selected items.
class CPKTreeView : public juce::TreeView, public juce::MessageListener
{
public:
    explicit CPKTreeView (const juce::String& componentName = {});
    ~CPKTreeView() override;

    // A fresh root item; the tree owns it from then on. None in the base.
    virtual juce::TreeViewItem* createRootItem() { return nullptr; }

    // [any] The rebuild happens on a later turn of the message loop, never inside the caller.
    void postRebuild();
    void rebuildRoot();
    juce::TreeViewItem* findItemByUniqueName (const juce::String& name, bool open, juce::TreeViewItem* start = nullptr);

    void paint (juce::Graphics&) override {}
    bool keyPressed (const juce::KeyPress& key) override;
    void handleMessage (const juce::Message& message) override;

protected:
    static constexpr int rebuildMessage = 0x7EE0B001;
};

// One row and its sub-items.
class CPKTreeViewItem : public juce::TreeViewItem
{
public:
    CPKTreeViewItem() = default;

    std::unique_ptr<juce::Component> createItemComponent() override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool) override {}
    // Presses on the row's name reach the tree as well, so selecting and dragging work there too.
    bool customComponentUsesTreeViewMouseHandler() const override { return true; }

    virtual bool isEditable() { return false; }
    virtual void deleteItem() {}

    // The row component created last (the tree owns and deletes it: read it only right after).
    juce::Component* lastComponent = nullptr;
};

class CPKTreeViewItemLabel;

// The component a row shows: icon, name label, drag-over highlight.
class CPKTreeViewItemComponent : public juce::Component,
                                 public juce::DragAndDropTarget,
                                 public juce::FileDragAndDropTarget,
                                 public juce::Label::Listener,
                                 public juce::MessageListener
{
public:
    CPKTreeViewItemComponent (CPKTreeViewItem* item, const juce::String& componentName);
    ~CPKTreeViewItemComponent() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override { setDragOver (true); }
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override { setDragOver (false); }
    void itemDropped (const SourceDetails&) override { setDragOver (false); }
    bool shouldDrawDragImageWhenOver() override { return true; }
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override { setDragOver (true); }
    void fileDragMove (const juce::StringArray&, int, int) override {}
    void fileDragExit (const juce::StringArray&) override { setDragOver (false); }
    void filesDropped (const juce::StringArray&, int, int) override { setDragOver (false); }

    void labelTextChanged (juce::Label*) override {}
    void handleMessage (const juce::Message& message) override;

    CPKTreeViewItemLabel& getLabel() noexcept { return *label; }
    bool isDragOver() const noexcept { return dragOver; }

    CPKTreeViewItem* treeItem;
    bool editable = false;
    juce::Image* icon = nullptr;

protected:
    void setDragOver (bool over);

    std::unique_ptr<CPKTreeViewItemLabel> label;
    std::mutex componentLock;
    bool dragOver = false;
};

// The name of a row, renamed in place after a slow second click.
class CPKTreeViewItemLabel : public CPKOSTextEditor, private juce::Timer
{
public:
    static constexpr int renameDelayMs = 500;

    CPKTreeViewItemLabel (CPKTreeViewItem* item, const juce::String& text);
    ~CPKTreeViewItemLabel() override;

    virtual bool isItemSelected() const { return treeItem != nullptr && treeItem->isSelected(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void textEditorReturnKeyPressed (juce::TextEditor& e) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& e) override;
    void textEditorFocusLost (juce::TextEditor& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    bool isArmed() const noexcept { return armedForRename; }
    bool isWaiting() const { return isTimerRunning(); }
    bool isEditing() const noexcept { return editing; }

private:
    void startEditing();
    void endEditingLook();
    juce::Component* rowComponent() const { return getParentComponent(); }

    CPKTreeViewItem* treeItem;
    bool armedForRename = false;
    int pressX = 0, pressY = 0;
    bool editing = false;
};
