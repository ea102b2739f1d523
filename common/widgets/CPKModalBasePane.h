#pragma once

#include "common/widgets/CPKFixedSizeWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A dimmed cover over the whole main pane with a box centred on it (the about box, the pedal
// calibration); clicks on the dimmed area do nothing, so the panes beneath cannot be used.
class CPKModalBasePane : public juce::Component
{
public:
    // Where the cover goes: the application's main pane (set at start-up).
    static inline std::function<juce::Component*()> mainPane;

    // A new cover over `over` (the main pane when null) holding `content`; the caller deletes it.
    static CPKModalBasePane* showOverMainPane (juce::Component* content, juce::Component* over = nullptr);

    CPKModalBasePane() = default;
    ~CPKModalBasePane() override { deleteAllChildren(); }

    // Replaces (and deletes) the present content.
    void setContent (juce::Component* newContent);
    juce::Component* getContent() const noexcept { return content; }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0x40000000u)); }
    void resized() override { centreContent(); }
    void parentSizeChanged() override;

private:
    void centreContent();
    juce::Component* content = nullptr;
};

// A separate dialog window with the platform's title bar whose modal loop runs inside the
// constructor; the floating windows are hidden while it exists.
class CPKModalNativeWindow : public juce::DialogWindow
{
public:
    static inline std::function<void()> suspendFloatingWindows, resumeFloatingWindows;
    // Keys the window does not use go to the application's key handler.
    static inline std::function<void (const juce::KeyPress&)> forwardKey;

    CPKModalNativeWindow (juce::Component* content, const juce::String& title, const juce::String& url, bool runModal = true);
    ~CPKModalNativeWindow() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override { exitModalState (0); }
    void paint (juce::Graphics& g) override
    {
        juce::DialogWindow::paint (g);
        fixedSize.painted();
    }

private:
    CPKFixedSizeHints fixedSize { *this };
};
