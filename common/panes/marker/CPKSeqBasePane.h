#pragma once

#include "common/gui/CPKWindowHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKGuiManager;
class CPKSeqView;
class CPKTextButton;

// The floating marker-list window: the list, a resize handle and the background. It has no title
// bar of the system's: the list's title band moves it (never closer than 5 pixels to the screen's
// top-left), the handle resizes it within 200 to 800 pixels. The GUI manager shows, places and
// fades it; the pane only asks to be hidden.
class CPKSeqBasePane : public juce::Component, public juce::ApplicationCommandTarget, public juce::Button::Listener
{
public:
    static constexpr int minimumSize = 200, maximumSize = 800, screenMargin = 5;

    CPKSeqBasePane();
    ~CPKSeqBasePane() override;

    static int getMinimumWidth() noexcept { return minimumSize; }
    static int getMinimumHeight() noexcept { return minimumSize; }
    CPKSeqView& getView() const noexcept { return *view; }
    CPKTextButton& getResizeButton() const noexcept { return *resizeButton; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    // The focus the GUI manager gives the window goes on to the table, where Delete and Return act.
    void focusGained (FocusChangeType) override;
    void resized() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return findFirstTargetParentComponent(); }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;
    void buttonClicked (juce::Button*) override {}

private:
    void dragTo (const CPKWindowDrag::Step& step);

    CPKGuiManager* guiManager = nullptr;
    juce::Image* listPaneBackground = nullptr;
    juce::Image windowBackground;
    CPKWindowDrag windowDrag;
    bool resizing = false;
    int dragStartWidth = 0, dragStartHeight = 0;
    std::unique_ptr<CPKSeqView> view;
    std::unique_ptr<CPKTextButton> resizeButton;
};
