#pragma once

#include "common/widgets/CPKLookAndFeelVariants.h"
#include "common/widgets/CPKLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKComboBox;
class CPKSeqListItemLabel;
class CPKSeqPreviewComponent;
class CPKTextButton;
class CPKSeqView;

// What the program cells ask the marker list about drags, and hand it on a drop.
class CPKSeqListItemLabelListener
{
public:
    virtual ~CPKSeqListItemLabelListener() = default;
    virtual bool labelIsInterestedInDragSource (CPKSeqListItemLabel*, const juce::String& description) = 0;
    virtual void labelItemDropped (CPKSeqListItemLabel*, const juce::String& description, juce::Component* source, int x, int y) = 0;
};

class CPKSeqPreviewComponentListener
{
public:
    virtual ~CPKSeqPreviewComponentListener() = default;
    virtual void previewButtonClicked (CPKSeqPreviewComponent*, int row, int column) = 0;
};

// The line every cell of the marker list ends with.
void drawSeqColumnSeparator (juce::Graphics&, int width, int height);

// The current-marker mark (column 1); the mouse goes through to the row.
class CPKSeqStatusComponent : public juce::Component
{
public:
    explicit CPKSeqStatusComponent (const juce::String& name) : juce::Component (name) {}
    bool hitTest (int, int) override { return false; }
    void paint (juce::Graphics&) override;
    void setCurrent (int c) { current = c; repaint(); }
    void setRowSelected (bool s) { selected = s; repaint(); }
    int isCurrent() const noexcept { return current; }

    const juce::Image* picture = nullptr;

private:
    int current = 0;
    bool selected = false;
};

// The marker's number and kind picture (column 2).
class CPKSeqTypeComponent : public juce::Component
{
public:
    explicit CPKSeqTypeComponent (const juce::String& name) : juce::Component (name) {}
    bool hitTest (int, int) override { return false; }
    void paint (juce::Graphics&) override;
    void setRowSelected (bool s);

    const juce::Image* picture = nullptr;
    juce::String text;

private:
    bool selected = false;
};

// The time (editable in place) and the program names (drop targets) of a row.
class CPKSeqListItemLabel : public juce::Label, public juce::DragAndDropTarget
{
public:
    explicit CPKSeqListItemLabel (const juce::String& text);
    void paint (juce::Graphics&) override;
    void setRowAndColumn (int r, int c) noexcept { row = r; column = c; }
    int getRow() const noexcept { return row; }
    int getColumn() const noexcept { return column; }
    // Editable cells start their editor on a click, as the library lists' labels do.
    void setCellEditable (bool e);
    bool isCellEditable() const noexcept { return cellEditable; }
    bool isDragOver() const noexcept { return dragOver; }

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    CPKSeqListItemLabelListener* labelListener = nullptr;

private:
    int row = -1, column = -1;
    bool cellEditable = false;
    bool dragOver = false;
};

// The marker's command (column 6): "-", Sieve on, Sieve off.
class CPKSeqCommandComponent : public juce::Component, public juce::ComboBox::Listener
{
public:
    CPKSeqCommandComponent (CPKSeqView& owner, const juce::String& name);
    ~CPKSeqCommandComponent() override;
    void paint (juce::Graphics& g) override { drawSeqColumnSeparator (g, getWidth(), getHeight()); }
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    virtual void setCellEnabled (bool enabled);
    void setRowAndColumn (int r, int c);
    void getRowAndColumn (int& r, int& c) const noexcept { r = row; c = column; }
    void setRowSelected (bool);
    CPKComboBox& getComboBox() const noexcept { return *comboBox; }

private:
    CPKSeqView& owner;
    std::unique_ptr<CPKLookAndFeelCommand> lookAndFeel;
    std::unique_ptr<CPKComboBox> comboBox;
    int row = -1, column = -1;
};

// The loop bracket (column 7): 0 start, 1 end, 2 inside, 3 nothing.
class CPKSeqLoopComponent : public juce::Component
{
public:
    explicit CPKSeqLoopComponent (const juce::String& name) : juce::Component (name) {}
    bool hitTest (int, int) override { return false; }
    void paint (juce::Graphics&) override;

    int state = 3;
};

// The preview button (column 8).
class CPKSeqPreviewComponent : public juce::Component, public juce::Button::Listener
{
public:
    explicit CPKSeqPreviewComponent (const juce::String& name);
    ~CPKSeqPreviewComponent() override;
    void paint (juce::Graphics& g) override { drawSeqColumnSeparator (g, getWidth(), getHeight()); }
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void setRowSelected (bool) { repaint(); }
    CPKTextButton& getButton() const noexcept { return *previewButton; }

    CPKSeqPreviewComponentListener* previewListener = nullptr;
    int row = 0, column = 0;

private:
    std::unique_ptr<juce::LookAndFeel_V4> lookAndFeel;
    std::unique_ptr<CPKTextButton> previewButton;
};
