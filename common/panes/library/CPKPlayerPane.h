#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKListPane;
class CPKPlayerStatusPane;
class CPKPlayerTransportPane;

// The lower area of the main window: the player's transport strip, the library browser and the
// player's status strip.
class CPKPlayerPane : public juce::Component
{
public:
    CPKPlayerPane();
    ~CPKPlayerPane() override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    CPKListPane* getListPane() const noexcept { return listPane.get(); }
    CPKPlayerStatusPane* getStatusPane() const noexcept { return statusPane.get(); }
    CPKPlayerTransportPane* getTransportPane() const noexcept { return transportPane.get(); }

private:
    std::unique_ptr<CPKListPane> listPane;
    std::unique_ptr<CPKPlayerStatusPane> statusPane;
    std::unique_ptr<CPKPlayerTransportPane> transportPane;
};

// A fixed strip beside the main pane's upper routing area.
class CPKCornerLeftPane : public juce::Component
{
public:
    CPKCornerLeftPane();
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    juce::Image* picture = nullptr;
};
