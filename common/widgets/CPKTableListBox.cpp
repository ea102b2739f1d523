/*
 * Runs a table that reacts to things dragged over it. Entering starts the hover state, each move
 * turns the pointer's height into a signed scroll step, and the clock's tick applies that step
 * once a delay has run out. Leaving or dropping ends the hover and clears the step. Drag, drop and
 * focus events are also passed on to the registered listeners.
 */
#include "common/widgets/CPKTableListBox.h"

#include <algorithm>

CPKTableListBox::CPKTableListBox (const juce::String& componentName, juce::TableListBoxModel* model)
    : juce::TableListBox (componentName, model)
{
    setAutoSizeMenuOptionShown (false);
    CPKWidgetClock::get().addListener (this);
}

CPKTableListBox::~CPKTableListBox() { CPKWidgetClock::get().removeListener (this); }

void CPKTableListBox::addListener (CPKTableListBoxListener* l)
{
    // Null and repeated listeners are ignored, so each one hears an event once and a single
    // removal is enough.
    if (l != nullptr && std::find (tableListeners.begin(), tableListeners.end(), l) == tableListeners.end())
        tableListeners.push_back (l);
}

void CPKTableListBox::removeListener (CPKTableListBoxListener* l)
{
    tableListeners.erase (std::remove (tableListeners.begin(), tableListeners.end(), l), tableListeners.end());
}

bool CPKTableListBox::isPointInContentArea (int x, int y, bool excludeScrollBars, bool excludeHeader)
{
    const int v = excludeScrollBars && getVerticalScrollBar().isVisible() ? getVerticalScrollBar().getWidth() : 0;
    const int b = excludeScrollBars && getHorizontalScrollBar().isVisible() ? getHorizontalScrollBar().getHeight() : 0;
    const int h = excludeHeader ? getHeaderHeight() : 0;
    return x >= 0 && x < getWidth() - v && y >= h && y < getHeight() - b;
}

int CPKTableListBox::getVerticalScrollPixels()
{
    // The position is a fraction of the scrollable range, not of the whole list. With 100 rows of
    // 20 pixels, a header of 25 and a height of 425, position 0.5 gives 0.5 * 1600 = 800.
    return (int) (getVerticalPosition() * (getRowHeight() * getNumRows() + getHeaderHeight() - getHeight()));
}

void CPKTableListBox::startHovering()
{
    dragHovering = true;
    // A zero step makes the first move into either edge band arm the delay afresh.
    scrollStep = 0.0;
    setMouseCursor (juce::MouseCursor::CopyingCursor);
    repaint();
}

void CPKTableListBox::endHovering()
{
    dragHovering = false;
    scrollStep = 0.0;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void CPKTableListBox::updateAutoScroll (int y)
{
    const int rows = getNumRows();
    if (rows <= 0)
    {
        // An empty table has nothing to scroll (the step would divide by zero rows).
        scrollStep = 0.0;
        return;
    }
    const int header = getHeaderHeight(), rowH = getRowHeight();
    if (y >= header && y < header + rowH)
    {
        // The delay is armed only when the direction changes; otherwise each small move inside the
        // band would restart it and the table would never scroll.
        if (scrollStep >= 0.0)
        {
            scrollDelay = scrollDelayMs;
            // The step is a fraction of the scroll range per tick: 50 rows give -0.02.
            scrollStep = -1.0 / rows;
        }
    }
    else if (y > getHeight() - rowH)
    {
        if (scrollStep <= 0.0)
        {
            scrollDelay = scrollDelayMs;
            scrollStep = 1.0 / rows;
        }
    }
    else
        scrollStep = 0.0;
}

void CPKTableListBox::itemDragMove (const SourceDetails& d)
{
    tell ([&] (auto* l) { l->tableItemDragMove (this, d.description.toString(), d.sourceComponent.get(), d.localPosition.x, d.localPosition.y); });
    updateAutoScroll (d.localPosition.y);
}

void CPKTableListBox::itemDragExit (const SourceDetails& d)
{
    tell ([&] (auto* l) { l->tableItemDragExit (this, d.description.toString(), d.sourceComponent.get()); });
    endHovering();
}

void CPKTableListBox::itemDropped (const SourceDetails& d)
{
    // Listeners are told before the hover ends, so isDragHovering() still returns true inside
    // their callback.
    tell ([&] (auto* l) { l->tableItemDropped (this, d.description.toString(), d.sourceComponent.get(), d.localPosition.x, d.localPosition.y); });
    endHovering();
}

bool CPKTableListBox::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The views are asked, but a drop is always taken: they decide what it means when it lands.
    tell ([&] (auto* l) { l->tableIsInterestedInFileDrag (this, files); });
    return true;
}

void CPKTableListBox::filesDropped (const juce::StringArray& files, int x, int y)
{
    tell ([&] (auto* l) { l->tableFilesDropped (this, files, x, y); });
    endHovering();
}

void CPKTableListBox::focusGained (FocusChangeType)
{
    tell ([&] (auto* l) { l->tableFocusGained (this); });
}

void CPKTableListBox::focusLost (FocusChangeType)
{
    tell ([&] (auto* l) { l->tableFocusLost (this); });
}

void CPKTableListBox::paintOverChildren (juce::Graphics& g)
{
    juce::TableListBox::paintOverChildren (g);
    if (! dragHovering)
        return;
    g.setColour (CPKWidgetClock::get().dragHoverColour);
    g.drawRect (0, 0, getWidth(), getHeight(), 3);
}

void CPKTableListBox::widgetTick()
{
    if (! dragHovering)
        return;
    // The tick that uses up the delay does not scroll yet. With ticks 40 ms apart, 500 ms runs out
    // on the 13th and the 14th moves the table.
    if (scrollDelay > 0.0)
    {
        scrollDelay -= CPKWidgetClock::get().getLastTickInterval();
        return;
    }
    const double p = getVerticalPosition();
    // Nothing is set once the end is reached, and the limit makes the last step land on it: 0.99 +
    // 0.02 becomes 1.0.
    if ((p > 0.0 && scrollStep < 0.0) || (p < 1.0 && scrollStep > 0.0))
        setVerticalPosition (juce::jlimit (0.0, 1.0, p + scrollStep));
}

void CPKTableListBoxModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool)
{
    // Odd rows are the lighter ones; the selected flag is ignored, so selection does not show
    // here.
    g.fillAll (juce::Colour ((row % 2) != 0 ? 0xFF4D4D4Du : 0xFF333333u));
    g.setColour (juce::Colour (0x50000000u));
    g.drawLine ((float) width - 1.0f, 0.0f, (float) width - 1.0f, (float) height);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xAF000000u), 0.0f, 0.0f, juce::Colour (0x00000000u), 5.0f, 0.0f, false));
    g.fillRect (0, 0, 5, height);
}
