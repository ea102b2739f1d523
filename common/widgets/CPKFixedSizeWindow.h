#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Tells the window manager that a window keeps its size: equal least and greatest sizes in its size
// hints, and Motif hints that offer neither resizing nor maximising. JUCE 7 writes such limits for a
// window that is not resizable and at once overwrites them with the place and size alone, each time
// it places the native window: on every move and resize, and as it paints a window whose picture it
// had let go (the first paint, and any after a few idle seconds). The hints are written again after
// each of those. Its Motif hints it writes only where a window manager made their atom before the
// program started. Both go on before the window is first mapped, which is when a window manager
// reads them: a component tells of its visibility before its window shows. A member of the window,
// which calls `painted` from its paint. [message]
//
// A resizable window (the main window, whose width is fixed and whose height is not) keeps the
// limits of its constrainer instead, and its Motif hints stay the toolkit's: between the toolkit's
// rewrite and the next notice it reads from the window manager, a maximise asked for then made the
// window as wide as the screen.
class CPKFixedSizeHints : private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    enum class Holds
    {
        // The window's size as it stands, neither resized nor maximised.
        size,
        // The least and greatest sizes of the window's constrainer.
        limits
    };

    explicit CPKFixedSizeHints (juce::Component& window, Holds holds = Holds::size);
    ~CPKFixedSizeHints() override;

    // From the window's paint: written again at once.
    void painted();
    // Any window of the program is about to be painted (its look and feel makes the paint's
    // graphics context). The toolkit places a window afresh, hints and all, just before it paints a
    // window whose picture it had let go (the first paint, and any after three idle seconds), and
    // that paint can take a second on a slow machine: a maximise asked for during it found the
    // hints wiped. Each window that has not painted for a while has its hints written before it.
    static void aboutToPaint();

private:
    void write();
    void handleAsyncUpdate() override { write(); }
    void componentMovedOrResized (juce::Component&, bool, bool) override { write(); }
    void componentVisibilityChanged (juce::Component&) override { write(); }
    // Told while a native window is replaced, before the new one exists.
    void componentParentHierarchyChanged (juce::Component&) override { triggerAsyncUpdate(); }

    juce::Component& window;
    Holds holds;
    // When the window last painted (the millisecond counter), none before its first paint.
    std::optional<juce::uint32> lastPainted;
};
