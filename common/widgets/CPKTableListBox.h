#pragma once

#include "common/widgets/CPKWidgetClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class CPKTableListBox;

// What a list view hears of its table: focus, and items or files dragged over it and dropped.
class CPKTableListBoxListener
{
public:
    virtual ~CPKTableListBoxListener() = default;
    virtual void tableFocusGained (CPKTableListBox*) {}
    virtual void tableFocusLost (CPKTableListBox*) {}
    virtual bool tableIsInterestedInFileDrag (CPKTableListBox*, const juce::StringArray&) { return false; }
    virtual void tableFilesDropped (CPKTableListBox*, const juce::StringArray&, int, int) {}
    virtual void tableItemDragMove (CPKTableListBox*, const juce::String&, juce::Component*, int, int) {}
    virtual void tableItemDragExit (CPKTableListBox*, const juce::String&, juce::Component*) {}
    virtual void tableItemDropped (CPKTableListBox*, const juce::String&, juce::Component*, int, int) {}
};

// The table of the library lists and the marker list: a drop target for dragged items and files
// that frames itself while something hovers, scrolls by itself when the pointer rests near its top
// or bottom, and passes every drag and focus change to its listeners.
class CPKTableListBox : public juce::TableListBox,
                        public juce::DragAndDropTarget,
                        public juce::FileDragAndDropTarget,
                        public CPKWidgetTickListener
{
public:
    static constexpr double scrollDelayMs = 500.0;

    CPKTableListBox (const juce::String& componentName = {}, juce::TableListBoxModel* model = nullptr);
    ~CPKTableListBox() override;

    void addListener (CPKTableListBoxListener* l);
    void removeListener (CPKTableListBoxListener* l);

    bool isPointInContentArea (int x, int y, bool excludeScrollBars, bool excludeHeader);
    int getVerticalScrollPixels();
    bool isDragHovering() const noexcept { return dragHovering; }
    double getScrollStep() const noexcept { return scrollStep; }

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override { startHovering(); }
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragEnter (const juce::StringArray&, int, int) override { startHovering(); }
    void fileDragMove (const juce::StringArray&, int, int y) override { updateAutoScroll (y); }
    void fileDragExit (const juce::StringArray&) override { endHovering(); }
    void filesDropped (const juce::StringArray&, int, int) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void paintOverChildren (juce::Graphics&) override;
    void widgetTick() override;

    // The auto-scroll for a pointer at y (table coordinates).
    void updateAutoScroll (int y);

private:
    void startHovering();
    void endHovering();
    template <typename Fn>
    void tell (Fn fn)
    {
        for (size_t i = 0; i < tableListeners.size(); ++i)
            fn (tableListeners[i]);
    }

    std::vector<CPKTableListBoxListener*> tableListeners;
    bool dragHovering = false;
    double scrollStep = 0.0;
    double scrollDelay = 0.0;
};

// A table model whose rows share the program's look: alternating dark rows with a soft left shadow.
class CPKTableListBoxModel : public juce::TableListBoxModel
{
public:
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
};
