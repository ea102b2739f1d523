#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The nearly opaque white cover the main pane lays over itself and fades out after a re-layout.
class CPKShutterPane : public juce::Component
{
public:
    CPKShutterPane();
    void paint (juce::Graphics& g) override;
    void resized() override {}
};

// The about box: picture, version, build and copyright. A click or Return, Escape or Space asks
// its owner to close it; the owner deletes it, so nothing here runs after that call. The floating
// windows are off the screen while it exists.
class CPKAboutPane : public juce::Component
{
public:
    CPKAboutPane();
    ~CPKAboutPane() override;

    // Set by the pane that opened the box: how to close it.
    std::function<void()> closeRequested;

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getBuildLabel() noexcept { return buildLabel; }

private:
    void askToClose();

    juce::Image backgroundImage, logoImage;
    std::unique_ptr<juce::DropShadower> shadower;
    juce::Label copyrightLabel { "LabelCopyright" }, versionLabel { "LabelVersion" }, buildLabel { "LabelBuildNumber" };
};
