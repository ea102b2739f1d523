#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKAboutPane;
class CPKGuiManager;
class CPKMetronomePane;
class CPKMixerPane;
class CPKModalBasePane;
class CPKPickupSelectorPane;
class CPKTextButton;
class CPKTubePane;

// The column at the main window's left edge: the logo (a click opens the about box), the tube
// picture, the pickup selector, the metronome and the mixer. In a low window the tube picture is
// dropped and two switch buttons choose between the pickup selector and the metronome; the choice
// is the GUI manager's view setting.
class CPKSidePane : public juce::Component, public juce::Button::Listener, private juce::AsyncUpdater, private juce::ComponentListener
{
public:
    explicit CPKSidePane (int paneHeight);
    ~CPKSidePane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // [message] Opens the about box on a cover over the main pane (the logo's click).
    void showAboutPane();
    // [message] Closes the about box; nothing when none is open.
    void closeAboutPane();
    CPKAboutPane* getAboutPane() const noexcept { return aboutPane; }
    juce::Component* getAboutCover() const noexcept;

    // The compact layout test, replaceable by tests.
    static inline std::function<bool()> compactLayout;
    bool isCompact() const;

    CPKTubePane& getTubePane() const { return *tubePane; }
    CPKPickupSelectorPane& getPickupSelectorPane() const { return *pickupSelectorPane; }
    CPKMetronomePane& getMetronomePane() const { return *metronomePane; }
    CPKMixerPane& getMixerPane() const { return *mixerPane; }
    CPKTextButton& getLogoButton() const { return *logoButton; }
    CPKTextButton& getPickupButton() const { return *pickupButton; }
    CPKTextButton& getMetronomeButton() const { return *metronomeButton; }

private:
    void handleAsyncUpdate() override;
    void parentHierarchyChanged() override;
    void componentMovedOrResized (juce::Component& window, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& window) override;
    void setShown (juce::Component& part, bool shown);

    CPKGuiManager* guiManager;
    CPKAboutPane* aboutPane = nullptr; // owned by the cover
    std::unique_ptr<CPKTubePane> tubePane;
    std::unique_ptr<CPKPickupSelectorPane> pickupSelectorPane;
    std::unique_ptr<CPKMetronomePane> metronomePane;
    std::unique_ptr<CPKMixerPane> mixerPane;
    std::unique_ptr<CPKModalBasePane> aboutCover;
    std::unique_ptr<CPKTextButton> logoButton, pickupButton, metronomeButton;
    std::unique_ptr<juce::LookAndFeel> logoLookAndFeel;
    juce::Image* logoImage = nullptr;
    bool laidOutCompact = false;
    juce::Component* watchedWindow = nullptr; // the window the column lies in, whose height it follows
};

// The empty 10 px strip at the main pane's right edge.
class CPKSideBlankPane : public juce::Component
{
public:
    CPKSideBlankPane();
    void paint (juce::Graphics&) override {}
    void resized() override {}
};
