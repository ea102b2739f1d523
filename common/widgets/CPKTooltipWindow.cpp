/*
 * Drives the hint window from the GUI tick: widgetTick picks a forced widget or the one under the
 * mouse, fetches its hint and hands it to layOut, which measures, places and shows the box. Two
 * strings carry the state: text is the hint just fetched, shownText the one last laid out, and a
 * difference between them triggers a new layout. hide clears both, so the next non-empty hint
 * counts as a change. paint draws shownText, never text.
 */
#include "common/widgets/CPKTooltipWindow.h"

#include "common/widgets/CPKLookAndFeel.h"
#include "common/widgets/CPKTooltipCustomizer.h"
#include "platform/X11Windows.h"

namespace
{
CPKTooltipWindow* theWindow = nullptr;

CPKTooltipCustomizer* customizerOf (juce::Component* c) { return dynamic_cast<CPKTooltipCustomizer*> (c); }
juce::TooltipClient* clientOf (juce::Component* c) { return dynamic_cast<juce::TooltipClient*> (c); }
const juce::Identifier plainTooltipsProperty ("PKPlainTooltips");
} // namespace

void CPKTooltipWindow::showPlainTooltipsIn (juce::Component& area) { area.getProperties().set (plainTooltipsProperty, true); }

// Walks from the component up through its parents, so one mark covers a whole subtree. Only the
// property's presence counts, not its value.
bool CPKTooltipWindow::showsPlainTooltips (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->getProperties().contains (plainTooltipsProperty))
            return true;
    return false;
}

CPKTooltipWindow::CPKTooltipWindow (juce::Component* parent)
{
    setName ("PKTooltipWindow");
    setAlwaysOnTop (true);
    setOpaque (true);
    if (parent != nullptr)
    {
        parent->addChildComponent (this);
    }
    else
    {
        setSize (1, 1);
        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    }
    hintsShownFlag = CPKWidgetClock::get().areHintsShown();
    theWindow = this;
    CPKWidgetClock::get().addListener (this);
}

CPKTooltipWindow::~CPKTooltipWindow()
{
    CPKWidgetClock::get().removeListener (this);
    // A window created later may have taken over the pointer, so only its current owner clears it.
    if (theWindow == this)
        theWindow = nullptr;
}

CPKTooltipWindow* CPKTooltipWindow::getInstance() noexcept { return theWindow; }

void CPKTooltipWindow::paint (juce::Graphics& g)
{
    CPKLookAndFeel::drawHintBox (g, shownText, getWidth(), getHeight());
}

juce::Component* CPKTooltipWindow::findComponentUnderMouse() const
{
    return componentUnderMouse ? componentUnderMouse() : juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}

void CPKTooltipWindow::measure (int& w, int& h) const { CPKLookAndFeel::measureHint (text, w, h); }

void CPKTooltipWindow::hide (juce::Component* c)
{
    if (! isVisible())
        return;
    // Given the widget, hide also drops its immediate flag, so its next hint is subject to the
    // delay again; a null argument leaves the flag alone.
    if (c != nullptr)
        if (auto* z = customizerOf (c))
            z->setTooltipImmediate (false);
    forcedComponent = nullptr;
    shownText.clear();
    text.clear();
    delayArmed = false;
    delayTicks = 0;
    setVisible (false);
}

void CPKTooltipWindow::layOut (juce::Component& anchor, CPKTooltipCustomizer& z)
{
    int w = 0, h = 0;
    measure (w, h);
    // A hint already on screen keeps its place when its text changes, unless the widget wants it
    // to follow. Otherwise x and y start at the anchor's bottom-right corner, in screen
    // coordinates.
    if (! isVisible() || z.tooltipFollows)
    {
        const auto pos = anchor.getScreenPosition();
        x = pos.x + anchor.getWidth();
        y = pos.y + anchor.getHeight();
        z.applyTooltipOffset (x, y);
        int totalW = 0, totalH = 0;
        for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
        {
            totalW += d.totalArea.getWidth();
            totalH += d.totalArea.getHeight();
        }
        // With one display 1920 wide, a hint 200 wide at x = 1800 would end at 2000, so x becomes
        // 1920 - 200 - 5 = 1715. A hint that would pass the bottom goes above the anchor instead.
        if (totalW > 0 && x + w > totalW)
            x = totalW - w - 5;
        if (totalH > 0 && y + h > totalH)
            y = pos.y - h;
    }
    shownText = text;
    // x and y are screen coordinates, but a child's bounds are relative to its parent, hence the
    // conversion.
    setBounds (getParentComponent() != nullptr ? getParentComponent()->getLocalPoint (nullptr, juce::Point<int> (x, y)).x : x,
               getParentComponent() != nullptr ? getParentComponent()->getLocalPoint (nullptr, juce::Point<int> (x, y)).y : y, w, h);
    // Taken before setVisible, because the raise below is meant only for the tick on which the
    // hint appears.
    const bool appears = ! isVisible();
    if (appears)
        setVisible (true);
    toFront (false);
    // On the desktop the hint must also come over the developer window opened after it, which the
    // toolkit's "to front" leaves to a window manager. Only there: a hint raised over the Sieve
    // panel while a click on it is on its way took that click from the panel's edition button.
    if (appears && getParentComponent() == nullptr && showsPlainTooltips (anchor))
        if (auto* peer = getPeer())
            plektra::platform::x11::raiseOverSiblings ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
    repaint();
}

void CPKTooltipWindow::widgetTick()
{
    auto& clock = CPKWidgetClock::get();
    auto* c = findComponentUnderMouse();
    // A plain widget of a marked area has no customizer of its own: it takes the defaults. Its
    // window is not the main one, so the program being in front is enough for its tooltip.
    const bool plain = c != nullptr && customizerOf (c) == nullptr && clientOf (c) != nullptr && showsPlainTooltips (*c);
    const bool active = clock.isMainWindowActive() || (plain && juce::Process::isForegroundProcess());
    if (! active || ! hintsShownFlag || ! clock.areHintsShown())
    {
        hide (nullptr);
        return;
    }

    // A widget of the main window forces its hint only while that window is the active one.
    if (auto* forced = forcedComponent.getComponent(); forced != nullptr && clock.isMainWindowActive())
    {
        // Another widget under the mouse with a hint of its own ends the forced show; the ordinary
        // path below takes over from the next tick.
        if (auto* client = clientOf (c); client != nullptr && c != forced && client->getTooltip().isNotEmpty())
        {
            forcedComponent = nullptr;
            return;
        }
        auto* client = clientOf (forced);
        auto* z = customizerOf (forced);
        if (client == nullptr || z == nullptr)
            return;
        if (! z->takePendingShow())
        {
            hide (forced);
            return;
        }
        text = client->getTooltip();
        if (text != shownText && text.isNotEmpty())
            layOut (*forced, *z);
        return;
    }

    // The raw pointer is only compared, never dereferenced. The SafePointer turns null when its
    // component is deleted, so hide receives null and not a dangling address.
    if (c != lastComponentRaw)
    {
        hide (lastComponent.getComponent());
        lastComponent = c;
        lastComponentRaw = c;
    }
    if (c == nullptr || c->isCurrentlyBlockedByAnotherModalComponent())
    {
        hide (c);
        return;
    }
    auto* client = clientOf (c);
    auto* z = plain ? &plainTooltip : customizerOf (c);
    if (client == nullptr || z == nullptr || ! z->isTooltipEnabled())
    {
        hide (c);
        return;
    }
    // The tick that arms the counter sets it to 60 and returns. The next 59 ticks count down to 1
    // and return, and the 60th reaches 0 and falls through to the text. From then on delayTicks
    // stays 0 and later ticks pass straight through.
    if (! z->isTooltipImmediate() && z->tooltipDelayed)
    {
        if (! delayArmed)
        {
            delayArmed = true;
            delayTicks = showDelayTicks;
            return;
        }
        if (delayTicks > 0)
        {
            --delayTicks;
            if (delayTicks != 0)
                return;
        }
    }
    text = client->getTooltip();
    if (text.isEmpty())
    {
        hide (c);
        return;
    }
    if (text != shownText)
        layOut (*c, *z);
}

// Updates a visible hint in place, without waiting for a tick. Setting shownText at the end keeps
// the next widgetTick from laying out the same text again; repaint only queues the drawing, so
// paint already finds the new text. A plain widget has no customizer, so here its box keeps its
// size.
void CPKTooltipWindow::refreshShownTooltip()
{
    if (! isVisible())
        return;
    auto* c = findComponentUnderMouse();
    auto* client = clientOf (c);
    if (client == nullptr)
        return;
    text = client->getTooltip();
    if (auto* z = customizerOf (c))
    {
        int w = 0, h = 0;
        measure (w, h);
        if (z->tooltipFollows)
        {
            const auto pos = c->getScreenPosition();
            x = pos.x + c->getWidth();
            y = pos.y + c->getHeight();
            z->applyTooltipOffset (x, y);
        }
        setBounds (getX(), getY(), w, h);
        if (z->tooltipFollows)
            setTopLeftPosition (getParentComponent() != nullptr ? getParentComponent()->getLocalPoint (nullptr, juce::Point<int> (x, y)) : juce::Point<int> (x, y));
    }
    toFront (false);
    repaint();
    shownText = text;
}
