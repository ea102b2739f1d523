#pragma once

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <vector>

// The window manager's notices on the program's windows, and the screen's new top-level windows,
// heard on an X connection of their own. The toolkit hears most of them on its own connection too,
// but tells no component of a frame's size, a state that changed, a window that became viewable or
// a focus that went to another of its windows. Each notice is told once the toolkit has read its own
// copy of what the server sent so far.
//
// The connection is opened once and stays open until the toolkit shuts down; it never joins the
// toolkit's run loop. That loop's pass over the descriptors that have input walks a list of their
// callbacks which a modal loop run from one of them empties and refills: a descriptor added or taken
// away meanwhile (as this connection once was, each time a placed window came or went) frees a
// callback the outer pass still calls, and one descriptor more (a third beside the toolkit's own
// two) may make the refill move the list the outer pass walks. A thread of the connection's own
// waits for its input instead and hands each readiness to the message thread through the message
// queue; it makes no X call. Windows are never deselected: one may be gone already (a request naming
// it would be an error), and closing the connection drops every selection. [message]
class CPKWindowManagerNotices : private juce::AsyncUpdater, private juce::DeletedAtShutdown
{
public:
    // What a notice tells of a window, as a set of bits.
    enum Notice : unsigned
    {
        // A new child of the root window (told to the listener of new windows alone).
        created = 1u << 0,
        // Its place, size, frame or state: a configure, reparent, gravity or map notice, or a change
        // of its frame's size or of its state.
        placeChanged = 1u << 1,
        mapped = 1u << 2,
        unmapped = 1u << 3,
        // Its visibility changed (viewable now, with a window manager's frame as well).
        visibilityChanged = 1u << 4,
        focusIn = 1u << 5,
        focusOut = 1u << 6,
        // Destroyed: its listeners are dropped once told.
        gone = 1u << 7
    };

    // One notice about a window's place as the server sent it, for a listener of placeChanged that
    // must know their order (which the bits of a batch lose): a slow program reads the window
    // manager's placement and the user's move after it in one go.
    struct Sent
    {
        enum class Kind
        {
            mapped,
            framed,
            unframed,
            // The window manager's own notice of the window's bounds on the screen.
            configured
        };
        Kind kind = Kind::mapped;
        int x = 0, y = 0, width = 0, height = 0;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        // Notices of `notices` (the bits the listener asked for) came for `window`.
        virtual void windowManagerNoticed (unsigned long window, unsigned notices) = 0;
        // Each notice of the window's place as it was read, before the batch is told through
        // windowManagerNoticed.
        virtual void windowManagerSent (unsigned long /*window*/, const Sent&) {}
    };

    // Whether a window is mapped and framed by a window manager, as the server has it now.
    struct Standing
    {
        bool mapped = false, framed = false;
    };

    // The program's connection, opened on the first call; null without a display.
    static CPKWindowManagerNotices* get();
    static CPKWindowManagerNotices* getWithoutOpening() noexcept { return instance; }

    ~CPKWindowManagerNotices() override;

    // Whether `window`'s notices of the kinds in `notices` reach `listener` from now on.
    bool listen (unsigned long window, Listener& listener, unsigned notices);
    void stopListening (unsigned long window, Listener& listener);
    // The root window's new children (created) reach `listener` from now on; null: none do.
    void listenToNewWindows (Listener* listener);
    // Asked after listen, so that a later change comes as a notice.
    Standing standingOf (unsigned long window);
    // Every notice the server has sent so far, read and told now.
    void hearAll();

    // Whether the connection's descriptor is one of the toolkit's run loop (never).
    bool isInToolkitLoop() const;

private:
    CPKWindowManagerNotices() = default;
    bool open();
    void handleAsyncUpdate() override;
    // Takes the events in Xlib's queue: the new windows, and the notices of each window.
    struct Heard
    {
        unsigned long window;
        Sent sent;
    };
    void take (std::vector<unsigned long>& created, std::map<unsigned long, unsigned>& told, std::vector<Heard>& sent);
    void tell (const std::vector<unsigned long>& created, const std::map<unsigned long, unsigned>& told, const std::vector<Heard>& sent);
    void select (unsigned long window);

    class Waiter;

    void* display = nullptr;
    unsigned long root = 0;
    unsigned long frameExtents = 0, windowState = 0;
    std::map<unsigned long, std::map<Listener*, unsigned>> listeners;
    // The event mask selected on each window, as last asked.
    std::map<unsigned long, long> selected;
    Listener* newWindows = nullptr;
    std::unique_ptr<Waiter> waiter;

    static inline CPKWindowManagerNotices* instance = nullptr;
};
