#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/player/CPKAudioPlayerManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKLabel;
class CPKPlayerDisplayMarkerLinePane;
class CPKPlayerDisplayTimeLinePane;
class CPKTextButton;

// The time view of the player display (378 x 54): current time at the left, total or remaining
// time at the right (a click switches), the time line, the marker line, and buttons for the
// marker list and a blank marker. The times are polled on every GUI tick.
class CPKTransportDisplay : public juce::Component,
                            public CPKGuiManagerListener,
                            public CPKAudioPlayerManagerListener,
                            public juce::Button::Listener
{
public:
    CPKTransportDisplay();
    ~CPKTransportDisplay() override;

    // [message]
    void updateChildVisibility();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    void guiTick (CPKGuiManager*) override;
    void markerListShownChanged (CPKGuiManager*) override { requestDeferredUpdate (0); }
    void deferredUpdate (int) override { updateChildVisibility(); }
    // [any]
    void songUnloaded (CPKAudioPlayerManager*) override { requestDeferredUpdate (0); }
    void buttonClicked (juce::Button* b) override;

    bool isShowingRemainingTime() const noexcept { return showRemainingTime != 0; }
    CPKLabel& getCurrentTimeLabel() const noexcept { return *labelCurrentTime; }
    CPKLabel& getTotalTimeLabel() const noexcept { return *labelTotalTime; }
    CPKLabel& getRemainingTimeLabel() const noexcept { return *labelRemainingTime; }
    CPKPlayerDisplayTimeLinePane& getTimeLinePane() const noexcept { return *timeLinePane; }
    CPKPlayerDisplayMarkerLinePane& getMarkerLinePane() const noexcept { return *markerLinePane; }
    CPKTextButton& getEventListButton() const noexcept { return *buttonEventList; }
    CPKTextButton& getInsertBlankMarkerButton() const noexcept { return *buttonInsertBlankMarker; }

private:
    void setupImagesAndHints();

    CPKGuiManager* guiManager;
    CPKAudioPlayerManager* player;
    int showRemainingTime = 0;
    std::unique_ptr<CPKLabel> labelRemainingTime, labelTotalTime, labelCurrentTime;
    std::unique_ptr<CPKPlayerDisplayMarkerLinePane> markerLinePane;
    std::unique_ptr<CPKTextButton> buttonEventList, buttonInsertBlankMarker;
    std::unique_ptr<CPKPlayerDisplayTimeLinePane> timeLinePane;
};
