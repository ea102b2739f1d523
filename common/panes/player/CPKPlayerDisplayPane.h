#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/player/CPKAudioPlayerManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class CPKGeneralImageComponent;
class CPKPlayerDisplayLevelMeterPane;
class CPKPlayerDisplaySongInfoPane;
class CPKTextButton;
class CPKTransportDisplay;

// The display in the middle of the transport strip (378 x 56): the time view, the level meters or
// the cover picture, chosen by the song, the record state and the view mode, with the view switch,
// the loop A, B and reset buttons and the song strip above them.
class CPKPlayerDisplayPane : public juce::Component,
                             public CPKAudioPlayerManagerListener,
                             public CPKGuiManagerListener,
                             public juce::Button::Listener
{
public:
    static constexpr int transportView = 1, levelMeterView = 2;

    CPKPlayerDisplayPane();
    ~CPKPlayerDisplayPane() override;

    // [message]
    void updateChildVisibility();
    int getViewMode() const noexcept { return viewMode.load (std::memory_order_acquire); }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void deferredUpdate (int) override;

    // [any] Each may set the view mode and asks the next tick for a new layout; no component work.
    void songUnloaded (CPKAudioPlayerManager*) override;
    void playStateChanged (CPKAudioPlayerManager*, int state) override;
    void recordStateChanged (CPKAudioPlayerManager*, int state) override;

    CPKTransportDisplay& getTransportDisplay() const noexcept { return *transportDisplay; }
    CPKPlayerDisplayLevelMeterPane& getLevelMeterPane() const noexcept { return *levelMeterPane; }
    CPKPlayerDisplaySongInfoPane& getSongInfoPane() const noexcept { return *songInfoPane; }
    CPKGeneralImageComponent& getCover() const noexcept { return *cover; }
    CPKTextButton& getViewSwitchButton() const noexcept { return *buttonToLevelMeter; }
    CPKTextButton& getLoopInAButton() const noexcept { return *buttonLoopInA; }
    CPKTextButton& getLoopOutBButton() const noexcept { return *buttonLoopOutB; }
    CPKTextButton& getLoopResetButton() const noexcept { return *buttonLoopReset; }

private:
    void setupChildren();
    bool hasSong() const;
    void setViewMode (int mode) noexcept { viewMode.store (mode, std::memory_order_release); }

    CPKGuiManager* guiManager;
    CPKAudioPlayerManager* player;
    std::unique_ptr<CPKTransportDisplay> transportDisplay;
    std::unique_ptr<CPKPlayerDisplayLevelMeterPane> levelMeterPane;
    std::unique_ptr<juce::Image> coverImage;
    std::unique_ptr<CPKGeneralImageComponent> cover;
    // Written by the player's notifications on any thread, read by the layout on the message thread.
    std::atomic<int> viewMode { transportView };
    std::unique_ptr<CPKTextButton> buttonToLevelMeter, buttonLoopInA, buttonLoopOutB;
    std::unique_ptr<CPKPlayerDisplaySongInfoPane> songInfoPane;
    std::unique_ptr<CPKTextButton> buttonLoopReset;
};
