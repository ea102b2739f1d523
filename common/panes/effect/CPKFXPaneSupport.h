#pragma once

#include "common/gui/CPKPostedMessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class CPKMainPane;
class CPKTextButton;
struct CPKControlPoint;

// What the effect-section panes post to themselves: a refresh re-reads the engine and sets the
// controls; a full refresh also fetches the rack's background picture again.
namespace CPKFXMessages
{
constexpr int refresh = 0x01233210;
constexpr int fullRefresh = 0x01233215;
// A notice from another thread cannot ask the main pane whether a catalog shows (its state is the
// message thread's): it posts one of these, and the question is asked when the message arrives.
constexpr int refreshUnlessCatalog = 0x01233211;
constexpr int fullRefreshUnlessCatalog = 0x01233216;
// The body pane's re-layout for a module selected from another thread.
constexpr int relayout = 0x01233217;
} // namespace CPKFXMessages

// The message half of an effect-section pane, since a component is no message listener: posts the
// pane's messages from any thread and hands them to the pane on the message thread. A message still
// queued when the pane goes is dropped. A message of a kind that is already queued is not queued
// again: the one queued reads the engine when it arrives, which shows the latest state as well, and
// a thread that changes programs quickly cannot flood the queue.
class CPKFXPaneMessenger : public juce::MessageListener
{
public:
    // [message]
    explicit CPKFXPaneMessenger (std::function<void (const juce::Message&)> handler);

    // [any]
    void post (int id) const;
    // How many posts were asked for, queued or merged (tests tell a notice that posts from one that
    // does not).
    int getPostCount() const noexcept { return posted.load (std::memory_order_relaxed); }

    void handleMessage (const juce::Message& m) override;

private:
    static constexpr int firstId = 0x01233210;
    static constexpr int numIds = 16;

    std::function<void (const juce::Message&)> handler;
    mutable std::atomic<int> posted { 0 };
    mutable std::atomic<juce::uint32> queued { 0 }; // one bit per message id from firstId
};

namespace CPKFXPaneSupport
{
// [any]
bool onMessageThread();
// [message] The main pane that holds `pane`, else the main window's; null when there is none.
CPKMainPane* findMainPane (const juce::Component& pane);

// [any] What a model-change notice does: without a catalog shown, post `id` (refresh or full
// refresh). On the message thread the main pane is asked at once, and without a main pane nothing
// is posted; from another thread the question travels with the message.
void postUnlessCatalogShown (const CPKFXPaneMessenger& messenger, const juce::Component& pane, int id);
// [message] The refresh a delivered message asks for (refresh or fullRefresh, relayout), or -1
// for a message of another kind and for a deferred one that finds a catalog shown.
int resolve (const juce::Message& m, const juce::Component& pane);

// [message] A skin picture from the image manager; null without one.
juce::Image* getImage (int group, const juce::String& name);
juce::Point<int> toPoint (const CPKControlPoint& p) noexcept;
// The layout gave more rows than a pane has controls for: reported once per pane kind.
void reportRowsPastPool (const char* pane, int rows, int pool);
// [message] The face the panes name "Arial", from the font manager's files (JUCE on Linux draws
// nothing for a family that is not installed).
juce::Font arialFont (float height, bool bold);
// [message] A rack knob's caption: the parameter's name, drawn under the knob by `paintKnobCaptions`
// (the racks' pictures carry no names of their own); an empty text takes it away.
void setKnobCaption (juce::Component& knob, const juce::String& caption);
// [message] Every shown child of `pane` that has a caption: its name centred under it, in the racks'
// light text colour; moved up over the knob's rim when the pane ends sooner.
void paintKnobCaptions (juce::Graphics& g, const juce::Component& pane);
// The box a caption takes under a knob in a pane `paneHeight` high.
juce::Rectangle<int> knobCaptionBox (juce::Rectangle<int> knob, int paneHeight) noexcept;
// The focus colour of the racks' buttons: the GUI manager's at alpha 0.5.
juce::Colour guiFocusColour (bool halfAlpha);
// [message] A rack's picture button: a child of `rack` on top, heard by `listener`, in the focus
// traversal exactly when its order is above 0, repeating every 300 ms while held when asked.
std::unique_ptr<CPKTextButton> makeRackButton (juce::Component& rack, juce::Button::Listener& listener, int focusOrder,
                                               bool repeats);
// [message] Gives a rack button the strip (group "Button") and places it, keeping its size.
void dressRackButton (CPKTextButton& button, const juce::String& key, int rows, const CPKControlPoint& at);
} // namespace CPKFXPaneSupport
