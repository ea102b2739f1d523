/*
 * Rebuilds a tree from a fresh root, deletes selected items on the Delete key, and gives its rows
 * a component with an icon, a name and a drag highlight. Rebuilds, highlight repaints and cursor
 * changes are posted as messages and carried out in handleMessage(). Renaming runs through the
 * label: a press on the name of an already selected row arms it, the release starts a timer, and
 * the timer opens the editor. Return, Escape or loss of focus then restores the label's look.
 */
#include "common/panes/library/CPKTreeView.h"

#include "common/gui/CPKPostedMessage.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKWidgetClock.h"

namespace
{
constexpr int repaintMessage = 0x7EE0C001;
constexpr int repaintMessage2 = 0x7EE0C002;
constexpr int cursorMessage = 0x7EE0C003;

// The drag highlight asks for this at each paint, while a row's label takes it once, when the row
// component is built.
juce::Colour focusColour()
{
    return CPKWidgetClock::get().dragHoverColour;
}
} // namespace

//==================================================================================================
CPKTreeView::CPKTreeView (const juce::String& componentName) : juce::TreeView (componentName)
{
    setWantsKeyboardFocus (true);
    // Posting from another thread must find the weak reference made.
    juce::WeakReference<juce::MessageListener> prepare (this);
}

CPKTreeView::~CPKTreeView() = default;

void CPKTreeView::postRebuild() { postMessage (new CPKPostedMessage (rebuildMessage)); }

void CPKTreeView::rebuildRoot()
{
    // Must be taken while the old root is still in place; true includes the scroll position.
    auto state = getOpennessState (true);
    auto* newRoot = createRootItem();
    // setRootItem deletes nothing: the old root is ours to delete once the tree has let it go.
    std::unique_ptr<juce::TreeViewItem> oldRoot (getRootItem());
    setRootItem (newRoot);
    oldRoot.reset();
    // A hidden root has no row the user could click to open it, so it is opened here to let its
    // sub-items show.
    if (newRoot != nullptr && ! isRootItemVisible())
        newRoot->setOpen (true);
    // Matches the saved state against the new items; false leaves the selection unrestored.
    if (state != nullptr && newRoot != nullptr)
        restoreOpennessState (*state, false);
}

// Searches depth first, a parent before its sub-items, and returns the first match or null. A null
// start means the root. The match is opened or closed to suit the flag, but its parents are left
// as they are.
juce::TreeViewItem* CPKTreeView::findItemByUniqueName (const juce::String& name, bool open, juce::TreeViewItem* start)
{
    if (start == nullptr)
        start = getRootItem();
    if (start == nullptr)
        return nullptr;
    if (start->getUniqueName() == name)
    {
        start->setOpen (open);
        return start;
    }
    for (int i = 0; i < start->getNumSubItems(); ++i)
        if (auto* found = findItemByUniqueName (name, open, start->getSubItem (i)))
            return found;
    return nullptr;
}

bool CPKTreeView::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        juce::Array<CPKTreeViewItem*> selected;
        for (int i = 0; i < getNumSelectedItems(); ++i)
            if (auto* item = dynamic_cast<CPKTreeViewItem*> (getSelectedItem (i)))
                selected.add (item);
        // Lowest row first. Deleting may rebuild the tree, so each item is looked up again.
        std::vector<juce::String> names;
        // Names are kept instead of pointers because a deletion may destroy the other items. With
        // a parent and its child both selected, the child goes first; a name that is no longer
        // found is skipped.
        for (int i = selected.size(); --i >= 0;)
            names.push_back (selected[i]->getUniqueName());
        // deleteItem() is virtual and may end up destroying this tree, so the loop checks before
        // each use of it.
        juce::Component::SafePointer<CPKTreeView> safe (this);
        for (auto& name : names)
        {
            if (safe == nullptr)
                break;
            if (auto* item = dynamic_cast<CPKTreeViewItem*> (findItemByUniqueName (name, true)))
                item->deleteItem();
        }
        // The key counts as handled even with nothing selected, so it does not travel on to a
        // parent component.
        return true;
    }
    return juce::TreeView::keyPressed (key);
}

void CPKTreeView::handleMessage (const juce::Message& message)
{
    if (CPKPostedMessage::idOf (message) == rebuildMessage)
        rebuildRoot();
}

//==================================================================================================
std::unique_ptr<juce::Component> CPKTreeViewItem::createItemComponent()
{
    auto c = std::make_unique<CPKTreeViewItemComponent> (this, juce::String());
    lastComponent = c.get();
    return c;
}

void CPKTreeViewItem::itemClicked (const juce::MouseEvent&)
{
    // Key presses go to the focused component, so Delete reaches keyPressed() after a click on a
    // row.
    if (auto* tree = getOwnerView())
        tree->grabKeyboardFocus();
}

void CPKTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (! isEditable())
        setOpen (! isOpen());
}

//==================================================================================================
CPKTreeViewItemComponent::CPKTreeViewItemComponent (CPKTreeViewItem* item, const juce::String& componentName)
    : juce::Component (componentName), treeItem (item)
{
    // The row itself lets clicks through to the tree behind it, while its child label still
    // receives them.
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (true);
    juce::WeakReference<juce::MessageListener> prepare (this);
    std::lock_guard<std::mutex> guard (componentLock);
    label = std::make_unique<CPKTreeViewItemLabel> (item, juce::String());
    addAndMakeVisible (*label);
    label->addListener (this);
    label->setColour (juce::TextEditor::focusedOutlineColourId, focusColour());
    label->setColour (juce::TextEditor::highlightColourId, focusColour().withAlpha (0.7f));
}

CPKTreeViewItemComponent::~CPKTreeViewItemComponent()
{
    std::lock_guard<std::mutex> guard (componentLock);
    label.reset();
}

void CPKTreeViewItemComponent::resized()
{
    // The icon takes a square at the left as wide as the row is high: a 200 by 20 row puts the
    // label at x = 20 with width 180.
    const int h = getHeight();
    label->setBounds (h, 0, getWidth() - h, h);
}

void CPKTreeViewItemComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    // Without a valid icon a half-transparent frame marks its place, 16 by 16 in a row 20 high.
    if (icon != nullptr && icon->isValid())
        g.drawImageAt (*icon, 2, 2);
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawRect (2, 2, getHeight() - 4, getHeight() - 4, 1);
    }
}

void CPKTreeViewItemComponent::paintOverChildren (juce::Graphics& g)
{
    if (! dragOver)
        return;
    const auto box = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (focusColour().withAlpha (0.25f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (focusColour());
    g.drawRoundedRectangle (box, 4.0f, 2.0f);
}

void CPKTreeViewItemComponent::setDragOver (bool over)
{
    // The flag changes at once, but the repaint and the cursor change wait for the message loop.
    // The cursor type travels as the message's argument.
    dragOver = over;
    postMessage (new CPKPostedMessage (repaintMessage));
    postMessage (new CPKPostedMessage (cursorMessage, over ? (int) juce::MouseCursor::CopyingCursor : (int) juce::MouseCursor::NormalCursor));
}

void CPKTreeViewItemComponent::handleMessage (const juce::Message& message)
{
    auto* m = dynamic_cast<const CPKPostedMessage*> (&message);
    if (m == nullptr)
        return;
    if (m->id == repaintMessage || m->id == repaintMessage2)
        repaint();
    else if (m->id == cursorMessage)
        setMouseCursor (juce::MouseCursor ((juce::MouseCursor::StandardCursorType) m->a));
}

//==================================================================================================
CPKTreeViewItemLabel::CPKTreeViewItemLabel (CPKTreeViewItem* item, const juce::String& t)
    : CPKOSTextEditor ("CPKTreeViewItemLabel", t), treeItem (item)
{
    if (auto* fonts = CPKFontManager::instance())
        setFont (fonts->getFont (12));
    allowEmptyText = false;
}

CPKTreeViewItemLabel::~CPKTreeViewItemLabel() { stopTimer(); }

void CPKTreeViewItemLabel::mouseDown (const juce::MouseEvent& e)
{
    // The tree's content sees every press of the row through its mouse listener, so selection
    // and dragging work over the name as anywhere on the row.
    armedForRename = false;
    const auto& m = e.mods;
    auto* row = dynamic_cast<CPKTreeViewItemComponent*> (rowComponent());
    // The name's clickable width, at least 8 pixels so that an empty name can still be hit. A text
    // 40 pixels wide gives 43: a press at x = 42 arms, one at 43 does not.
    const int textEnd = juce::jmax (getFont().getStringWidth (getText()) + 3, 8);
    // The label gets the press before the tree's mouse listener does, so isItemSelected() still
    // tells the state before this click: the first click selects, a later one arms.
    if (m.isLeftButtonDown() && ! m.isShiftDown() && ! m.isCtrlDown() && ! m.isAltDown() && e.getNumberOfClicks() == 1
        && e.x < textEnd && isItemSelected() && row != nullptr && row->editable)
    {
        armedForRename = true;
        pressX = e.x;
        pressY = e.y;
    }
}

void CPKTreeViewItemLabel::mouseUp (const juce::MouseEvent&)
{
    if (editing)
        return;
    if (armedForRename)
    {
        armedForRename = false;
        // The delay leaves time for a double click, which cancels the rename.
        startTimer (renameDelayMs);
    }
}

void CPKTreeViewItemLabel::mouseMove (const juce::MouseEvent& e)
{
    // Only horizontal travel counts, and it opens the editor early instead of cancelling: after a
    // press at x = 30, x = 41 triggers it and x = 40 does not.
    if (isTimerRunning() && std::abs (e.x - pressX) > 10)
        timerCallback();
    CPKLabel::mouseMove (e);
}

void CPKTreeViewItemLabel::mouseExit (const juce::MouseEvent& e)
{
    if (isTimerRunning())
        timerCallback();
    CPKLabel::mouseExit (e);
}

// Left empty because the tree handles dragging of the row through its own mouse listener.
void CPKTreeViewItemLabel::mouseDrag (const juce::MouseEvent&) {}

void CPKTreeViewItemLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    juce::Label::mouseDoubleClick (e);
    // The second press has a click count of 2 and arms nothing, but the first click's timer may
    // still be running and would open the editor.
    stopTimer();
}

void CPKTreeViewItemLabel::timerCallback()
{
    // A juce timer repeats until stopped. Stopping it first also covers the direct calls from
    // mouseMove() and mouseExit(), which come before it has fired.
    stopTimer();
    startEditing();
}

void CPKTreeViewItemLabel::startEditing()
{
    showInPlaceEditor();
    // While this is set, paint() leaves the text colour alone; otherwise it would turn the black
    // text white.
    editing = true;
    setColour (juce::Label::backgroundColourId, juce::Colours::white);
    setColour (juce::Label::textColourId, juce::Colours::black);
}

void CPKTreeViewItemLabel::endEditingLook()
{
    // Once this is cleared, the next paint() of a label that is not editable turns its text white
    // again. Fixed values are set here, so a second call for the same edit changes nothing.
    editing = false;
    if (! isEditable())
    {
        setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        setColour (juce::Label::textColourId, juce::Colours::black);
    }
}

void CPKTreeViewItemLabel::textEditorReturnKeyPressed (juce::TextEditor& e)
{
    CPKOSTextEditor::textEditorReturnKeyPressed (e);
    endEditingLook();
}

void CPKTreeViewItemLabel::textEditorEscapeKeyPressed (juce::TextEditor& e)
{
    CPKOSTextEditor::textEditorEscapeKeyPressed (e);
    endEditingLook();
}

void CPKTreeViewItemLabel::textEditorFocusLost (juce::TextEditor& e)
{
    CPKOSTextEditor::textEditorFocusLost (e);
    endEditingLook();
}

void CPKTreeViewItemLabel::paint (juce::Graphics& g)
{
    if (! isEditable() && ! editing)
        setColour (juce::Label::textColourId, juce::Colours::white);
    // Drawn as every label of the program is: a name wider than its row is narrowed, to 0.7 of its
    // width at most, before it loses letters to an ellipsis.
    CPKOSTextEditor::paint (g);
}
