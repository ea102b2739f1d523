#pragma once

#include "common/audio/CPKAudioDeviceListener.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/gui/CPKWindowPlacement.h"
#include "common/widgets/CPKFixedSizeWindow.h"
#include "common/widgets/CPKXEventReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class CPKMainPane;

// The program's one top-level window: native title bar with minimise and close, the command
// manager's menu bar, the main pane as content. It is the command target through which menu
// choices and shortcuts reach the command manager, moves the focus with "," and ".", remembers its
// bounds, and asks once whether to quit when the audio interface is unplugged.
class CPKMainWindow : public juce::DialogWindow,
                      public juce::ApplicationCommandTarget,
                      public juce::KeyListener,
                      public CPKAudioDeviceListener,
                      public CPKMainWindowMark
{
public:
    static constexpr int deviceRemovedMessage = 0x11223340;

    CPKMainWindow();
    ~CPKMainWindow() override;

    // The one main window, or null.
    static CPKMainWindow* getCurrent() noexcept;

    // Stores the window state text ("x y width height") in Window/Settings/PosAndSize.
    static void saveWindowBounds (juce::ResizableWindow* window);
    void saveWindowBounds() { saveWindowBounds (this); }
    // The height of the window manager's title bar over the main window (0 without a frame).
    static int getTitleBarHeight();

    CPKMainPane* getMainPane() const;
    // Whether the constructor placed the window where the preferences said (else it wants centring).
    bool hasRestoredBounds() const noexcept { return restoredBounds; }
    juce::Component* getFocusMoveOrigin() const noexcept { return focusMoveOrigin; }
    bool wasFocusMovedBackwards() const noexcept { return focusMovedBackwards; }

    // Where a stored state text places the window: its bounds when they lie on one of `displays`
    // (a window that is partly off a display still counts when its title bar is reachable), else
    // nothing, so that the window is centred.
    static std::optional<juce::Rectangle<int>> placeOnDisplays (const juce::String& stateText,
                                                                const juce::Array<juce::Rectangle<int>>& displays);

    // Puts the window's content (not its frame) at `bounds`, also when the window manager frames
    // the window later.
    void placeAt (juce::Rectangle<int> bounds);

    void closeButtonPressed() override;
    void resized() override;
    void moved() override;
    void handleMessage (const juce::Message& m);

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return findFirstTargetParentComponent(); }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    using juce::DialogWindow::keyPressed;
    using juce::DialogWindow::keyStateChanged;

    void deviceRemoved (CPKAudioDeviceManager*) override;

    // [message] Runs `action` once the window has been drawn for the first time: posted from that
    // drawing, so that it runs after it and outside it; posted at once when the window has been
    // drawn already. A later call replaces an action that has not run yet.
    void whenDrawn (std::function<void()> action);
    bool hasBeenDrawn() const noexcept { return drawn; }
    void paintOverChildren (juce::Graphics& g) override;

private:
    CPKXEventReader xEvents;
    bool drawn = false;
    std::function<void()> afterFirstDrawing;
    struct Poster;
    std::unique_ptr<Poster> poster;
    bool questionOpen = false;
    bool restoredBounds = false;
    // Where the window is when the window manager does not keep it maximised: what is stored while
    // it is, with the mark of that state, so that the next start opens maximised and restores there.
    juce::Rectangle<int> normalBounds;
    void noteNormalBounds();
    bool isMaximised() const;
    // The place it opens at, kept through the window manager's move for its frame; while it is
    // maximised, until the user restores it.
    CPKWindowPlacement placement { *this, CPKWindowPlacement::Keeps::placeAndSize, [this] { return isMaximised(); } };
    // Its fixed width and its height's range stay with the window manager whatever the toolkit writes.
    CPKFixedSizeHints sizeLimits { *this, CPKFixedSizeHints::Holds::limits };
    juce::Component* focusMoveOrigin = nullptr;
    int backKeyCode;
    int forwardKeyCode;
    bool focusMovedBackwards = false;
};
