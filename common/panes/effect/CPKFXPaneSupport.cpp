/*
 * Carries engine notices to the effect panes as messages and gives the panes shared picture,
 * caption and button helpers. The messenger keeps at most one waiting message per known id, clears
 * that id's bit on delivery and calls the pane's handler, which can use resolve to learn what to
 * do. Whether a catalog shows is asked only on the message thread, before posting or on arrival. A
 * knob's caption is stored as a property of the knob and painted by its pane.
 */
#include "common/panes/effect/CPKFXPaneSupport.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXLog.h"

#include <mutex>
#include <set>
#include <string>

CPKFXPaneMessenger::CPKFXPaneMessenger (std::function<void (const juce::Message&)> h) : handler (std::move (h))
{
    // The weak reference a posted message keeps to its listener is made on first use; making it here,
    // on the message thread, keeps a post from another thread from racing to make it.
    juce::WeakReference<juce::MessageListener> warm (this);
}

void CPKFXPaneMessenger::post (int id) const
{
    posted.fetch_add (1, std::memory_order_relaxed);
    // relayout gives bit 7, mask 0x80; an id outside the 16 from firstId has no bit and is queued
    // every time.
    const int bit = id - firstId;
    if (bit >= 0 && bit < numIds)
    {
        const auto mask = (juce::uint32) 1 << bit;
        // fetch_or returns the bits as they were, so only the first of several racing posts queues
        // a message. It pairs with the fetch_and on delivery: what a merged post's thread wrote
        // beforehand is visible to the handler.
        if ((queued.fetch_or (mask, std::memory_order_acq_rel) & mask) != 0)
            return;
    }
    postMessage (new CPKPostedMessage (id));
}

void CPKFXPaneMessenger::handleMessage (const juce::Message& m)
{
    // Cleared before the work: a notice during it queues a message of its own.
    const int bit = CPKPostedMessage::idOf (m) - firstId;
    if (bit >= 0 && bit < numIds)
        queued.fetch_and (~((juce::uint32) 1 << bit), std::memory_order_acq_rel);
    handler (m);
}

namespace CPKFXPaneSupport
{
bool onMessageThread()
{
    // Creating a manager here would bind it to the calling thread; without one the answer is
    // false.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

CPKMainPane* findMainPane (const juce::Component& pane)
{
    if (auto* main = pane.findParentComponentOfClass<CPKMainPane>())
        return main;
    if (auto* window = CPKMainWindow::getCurrent())
        return window->getMainPane();
    return nullptr;
}

void postUnlessCatalogShown (const CPKFXPaneMessenger& messenger, const juce::Component& pane, int id)
{
    if (! onMessageThread())
    {
        // Any id but fullRefresh becomes the deferred refresh, so a relayout passed in here would
        // arrive as a plain refresh.
        messenger.post (id == CPKFXMessages::fullRefresh ? CPKFXMessages::fullRefreshUnlessCatalog
                                                         : CPKFXMessages::refreshUnlessCatalog);
        return;
    }
    auto* main = findMainPane (pane);
    if (main != nullptr && ! main->isCatalogPaneShown())
        messenger.post (id);
}

int resolve (const juce::Message& m, const juce::Component& pane)
{
    const int id = CPKPostedMessage::idOf (m);
    switch (id)
    {
        case CPKFXMessages::refresh:
        case CPKFXMessages::fullRefresh:
        case CPKFXMessages::relayout:
            return id;
        case CPKFXMessages::refreshUnlessCatalog:
        case CPKFXMessages::fullRefreshUnlessCatalog:
        {
            auto* main = findMainPane (pane);
            if (main == nullptr || main->isCatalogPaneShown())
                return -1;
            return id == CPKFXMessages::refreshUnlessCatalog ? CPKFXMessages::refresh : CPKFXMessages::fullRefresh;
        }
        default:
            return -1;
    }
}

juce::Image* getImage (int group, const juce::String& name)
{
    auto* images = CPKImageManager::instance();
    return images != nullptr && name.isNotEmpty() ? images->getImage (group, name) : nullptr;
}

juce::Point<int> toPoint (const CPKControlPoint& p) noexcept { return { (int) p.x, (int) p.y }; }

void reportRowsPastPool (const char* pane, int rows, int pool)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        // Names are compared as text, so panes passing the same name share one report. The lock
        // ends before the log is written, so a slow write holds up no other caller.
        std::lock_guard<std::mutex> guard (lock);
        if (! reported.insert (pane).second)
            return;
    }
    if (auto* log = CMBXLog::instance())
        log->write (juce::String (pane) + ": the layout has " + juce::String (rows) + " rows, the pane shows the first "
                    + juce::String (pool));
}

juce::Font arialFont (float height, bool bold)
{
    if (auto face = CPKFontManager::typefaceForFamily ("Arial", bold))
        return juce::Font (face).withHeight (height);
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

namespace
{
const juce::Identifier captionProperty ("PKKnobCaption");
constexpr int captionHeight = 12;
} // namespace

void setKnobCaption (juce::Component& knob, const juce::String& caption)
{
    // A missing property reads as empty text, so clearing a caption that was never set stops here.
    if (knob.getProperties()[captionProperty].toString() == caption)
        return;
    if (caption.isEmpty())
        knob.getProperties().remove (captionProperty);
    else
        knob.getProperties().set (captionProperty, caption);
    // The caption lies outside the knob's own bounds, so repainting the knob alone would not show
    // the change.
    if (auto* parent = knob.getParentComponent())
        parent->repaint();
}

// A 48-pixel knob at x 100, y 20 ends at 68; in a pane 75 high the box moves up to 63 and spans x
// 84 to 164.
juce::Rectangle<int> knobCaptionBox (juce::Rectangle<int> knob, int paneHeight) noexcept
{
    // Wider than the knob: names such as "Presence" or "Feedback" are wider than a 48-pixel knob.
    const int y = juce::jmin (knob.getBottom(), paneHeight - captionHeight);
    return { knob.getCentreX() - 40, y, 80, captionHeight };
}

void paintKnobCaptions (juce::Graphics& g, const juce::Component& pane)
{
    g.setFont (arialFont (11.0f, true));
    for (auto* child : pane.getChildren())
    {
        if (! child->isVisible())
            continue;
        const auto caption = child->getProperties()[captionProperty].toString();
        if (caption.isEmpty())
            continue;
        g.setColour (juce::Colour (0xFFE8E4D8));
        g.drawFittedText (caption, knobCaptionBox (child->getBounds(), pane.getHeight()), juce::Justification::centred, 1, 0.8f);
    }
}

juce::Colour guiFocusColour (bool halfAlpha)
{
    const auto colour = CPKWidgetClock::get().dragHoverColour;
    // The cast picks the 0 to 255 overload; 0x80 replaces the colour's own alpha and does not
    // multiply it.
    return halfAlpha ? colour.withAlpha ((juce::uint8) 0x80) : colour;
}
std::unique_ptr<CPKTextButton> makeRackButton (juce::Component& rack, juce::Button::Listener& listener, int focusOrder,
                                               bool repeats)
{
    auto button = std::make_unique<CPKTextButton> (juce::String(), juce::String());
    // The rack does not own its child: the caller must keep the returned pointer, since dropping
    // it deletes the button.
    rack.addAndMakeVisible (*button);
    button->setButtonText ({});
    button->setExplicitFocusOrder (focusOrder);
    button->setWantsKeyboardFocus (focusOrder > 0);
    button->setMouseClickGrabsKeyboardFocus (focusOrder > 0);
    button->focusColour = guiFocusColour (true);
    button->addListener (&listener);
    // The -1 sets no minimum delay, so the repeat does not speed up while the button is held.
    if (repeats)
        button->setRepeatSpeed (300, 300, -1);
    return button;
}

void dressRackButton (CPKTextButton& button, const juce::String& key, int rows, const CPKControlPoint& at)
{
    // An empty key makes getImage return null, which is passed on as it is.
    button.setButtonImage (getImage (29, key), rows);
    button.setTopLeftPosition (toPoint (at));
}
} // namespace CPKFXPaneSupport
