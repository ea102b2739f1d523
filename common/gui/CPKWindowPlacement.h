#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "common/gui/CPKWindowManagerNotices.h"

#include <functional>
#include <optional>

// Puts a top-level window back where the program put it when the window manager moves it elsewhere
// as it takes the window on: a window manager puts the frame, not the content, where a window was
// asked to be and so moves it by the frame's size; a busy one, or one that reads the size hints
// after the toolkit has written them again without the place, puts it by its own rule in a corner of
// the screen. Each time the window is shown it waits for its place: where it stands then, or where
// the program puts it through placeAt while it waits. A move of anyone else's while it waits puts it
// back, once, so that a later move by the user stands; hiding it ends the wait (minimising does not
// count as either). Which move is the user's is told by the order of the window manager's notices,
// not by when the program reads them: a slow program reads the window manager's placement and the
// user's move after it in one go, and the toolkit tells only the last place, which is the user's.
//
// Driven by the window's own notices alone, never by a clock: its moves and resizes as the toolkit
// tells them, and the window manager's notices on the window (its frame's size, its state, its
// configure and map notices), which the program's notices connection hears (CPKWindowManagerNotices).
// A window with a title bar is put back only once the window manager has told its frame's size, since
// before that the toolkit would put the frame, not the content, at the place; the toolkit learns that
// size from a property that it tells no component of, and that may come after the move. A member of
// the window it places. [message]
class CPKWindowPlacement : private juce::ComponentListener, private juce::AsyncUpdater, private CPKWindowManagerNotices::Listener
{
public:
    // Whether the window's place alone is kept, or its size too (the main window's stored bounds).
    enum class Keeps
    {
        place,
        placeAndSize
    };

    // What the toolkit knows of a shown window as a notice comes.
    struct Standing
    {
        juce::Rectangle<int> bounds;
        // The window manager has told the frame's size, or the window has no frame to wait for.
        bool frameKnown = true;
        // Kept elsewhere on purpose (maximised): nothing is put back while it is.
        bool held = false;
        // Moved by the user through the window manager's title bar; a window without one is moved
        // by the program alone, and its notices tell no user's move.
        bool titled = true;
    };

    // A notice the window manager's side of X sent on the window, in the order sent.
    struct Notice
    {
        enum class Kind
        {
            none,
            mapped,
            framed,
            // Framed before the helper heard of it: placed as well.
            framedAndPlaced,
            unframed,
            // The window manager's notice of the window's bounds on the screen.
            configured
        };
        Kind kind = Kind::none;
        juce::Rectangle<int> bounds;
    };

    // The rule alone, fed the notices: where the window is asked to be, and where to put it back.
    class Rule
    {
    public:
        explicit Rule (Keeps keeps) : keeps (keeps) {}

        // A notice heard in order. A move of the window at its size that comes after the map, the
        // frame and the window manager's placement with it is someone else's (the user's): the wait
        // ends, and that place stands, also when the toolkit reads it in one go with the placement.
        void heard (const Notice& notice);

        // The window waits for `bounds`: as it shows, or when the program puts it there meanwhile.
        void want (juce::Rectangle<int> bounds)
        {
            if (! wanted)
                movedByAnother = false;
            wanted = bounds;
        }
        // Hidden: the window manager lets the window go, and takes it anew when it shows again.
        void forget()
        {
            wanted.reset();
            mapped = framed = placedByWindowManager = movedByAnother = false;
            lastConfigured.reset();
        }
        bool isWaiting() const noexcept { return wanted.has_value(); }
        const std::optional<juce::Rectangle<int>>& getWanted() const noexcept { return wanted; }

        // A notice: the bounds to put the window at, once (the wait then ends); nothing while it
        // stands where it was asked to be (the window manager's move for its frame may be still to
        // come, or still to be read), while its frame's size is unknown or while it is held.
        std::optional<juce::Rectangle<int>> noticed (const Standing& now);

    private:
        Keeps keeps;
        std::optional<juce::Rectangle<int>> wanted;
        bool mapped = false, framed = false, placedByWindowManager = false, movedByAnother = false;
        std::optional<juce::Rectangle<int>> lastConfigured;
    };

    // `held` tells whether the window is kept elsewhere on purpose (maximised); none: never.
    CPKWindowPlacement (juce::Component& window, Keeps keeps, std::function<bool()> held = {});
    ~CPKWindowPlacement() override;

    // Puts the window at `bounds` (at its top left alone for Keeps::place): the program's own place,
    // which a window still waiting for its place waits for instead.
    void placeAt (juce::Rectangle<int> bounds);
    void placeAt (juce::Point<int> topLeft) { placeAt (window.getBounds().withPosition (topLeft)); }

    // Asks the window manager to maximise the shown window once it has framed it, the window has
    // been put back in its place, and the toolkit has drawn it (drawnOnce): maximised as it first
    // shows, the toolkit would take the maximised frame's size (no sides, a shorter top) for the
    // window's own and keep it for good, so that the restored window stood that difference off its
    // place and its fixed width went to the window manager without the frame's sides. The toolkit's
    // first picture sends the bounds it knows to X once more: drawn after the maximise, and after a
    // restore it had not read yet, it would put the maximised bounds back on the restored window.
    void maximiseOnceFramed() { maximise = Maximise::whenFramedAndDrawn; }
    // Whether the maximise asked for through maximiseOnceFramed has yet to be asked of X.
    bool isMaximiseDue() const noexcept { return maximise == Maximise::whenFramedAndDrawn; }
    // The toolkit has drawn the window's picture (from its owner's paint): looked at again.
    void drawnOnce()
    {
        if (drawn)
            return;
        drawn = true;
        triggerAsyncUpdate();
    }

    bool isWaiting() const noexcept { return rule.isWaiting(); }
    // Where the window waits to be put, while it waits.
    const std::optional<juce::Rectangle<int>>& waitingFor() const noexcept { return rule.getWanted(); }

private:
    // The window manager told of the window (the toolkit has read its own copy of the notices sent so
    // far): looked at again.
    void windowManagerNoticed (unsigned long, unsigned) override { triggerAsyncUpdate(); }
    // One of those notices, as it was sent: the rule hears them in order.
    void windowManagerSent (unsigned long, const CPKWindowManagerNotices::Sent& sent) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override { triggerAsyncUpdate(); }
    void componentVisibilityChanged (juce::Component&) override { shownOrHidden(); }
    // On the desktop or off it, or a new native window, which the toolkit makes when some of its
    // styles change.
    void componentParentHierarchyChanged (juce::Component&) override
    {
        shownOrHidden();
        triggerAsyncUpdate();
    }
    void handleAsyncUpdate() override;

    void shownOrHidden();

    bool isShown() const;
    void listen();
    void stopListening();

    juce::Component& window;
    Rule rule;
    std::function<bool()> held;
    // The native window whose notices the helper's connection hears (0: none).
    unsigned long listenedTo = 0;
    // Visible on the desktop, as last told.
    bool shown = false;
    bool drawn = false;
    enum class Maximise
    {
        no,
        whenFramedAndDrawn,
        asked
    };
    Maximise maximise = Maximise::no;
};
