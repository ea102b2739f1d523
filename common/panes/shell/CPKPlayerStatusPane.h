#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/panes/side/CPKCpuMeterComponent.h"
#include "common/player/CPKAudioPlayerManagerListener.h"
#include "common/widgets/CPKTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CPKAudioPlayerManager;
class CPKAudioProcessor;

// The 816 x 34 strip under the library list: new source list, repeat, loop and auto change, and
// the CPU load at the right. Button pictures follow the player through posted messages, so a
// notification from any thread never touches a widget.
class CPKPlayerStatusPane : public juce::Component,
                            public CPKGuiManagerListener,
                            public CPKAudioPlayerManagerListener,
                            public juce::Button::Listener,
                            private juce::MessageListener
{
public:
    static constexpr int paneHeight = 34;
    static constexpr int repeatOrLoopMessage = 0x01233210;
    static constexpr int shuffleMessage = 0x74197738;
    static constexpr int markerPlaybackMessage = 0x15734892;

    CPKPlayerStatusPane();
    ~CPKPlayerStatusPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void guiTick (CPKGuiManager*) override;

    // [any thread]
    void repeatModeChanged (CPKAudioPlayerManager*, int) override { postMessage (new CPKPostedMessage (repeatOrLoopMessage)); }
    void loopEnabledChanged (CPKAudioPlayerManager*, bool) override { postMessage (new CPKPostedMessage (repeatOrLoopMessage)); }
    void shuffleChanged (CPKAudioPlayerManager*, bool) override { postMessage (new CPKPostedMessage (shuffleMessage)); }
    void markerPlaybackChanged (CPKAudioPlayerManager*, bool) override { postMessage (new CPKPostedMessage (markerPlaybackMessage)); }

    CPKTextButton* getButton (const juce::String& name) const;
    juce::Label& getCpuUsageLabel() noexcept { return cpuUsage; }
    CPKCpuMeterComponent& getCpuMeter() noexcept { return cpuMeter; }

    // The percentage text of a load from 0 to 1, truncated.
    static juce::String formatLoad (double load);

private:
    void handleMessage (const juce::Message& m) override;
    void loadImagesAndTexts();
    void updateShuffleButton();
    void updateRepeatButton();
    void updateLoopButton();
    void updateAutoChangeButton();
    void updateAllButtons();

    CPKGuiManager* guiManager;
    CPKAudioPlayerManager* player;
    CPKAudioProcessor* processor = nullptr;
    CPKTextButton addLibrary { "ButtonAddLibrary" }, shuffle { "ButtonShuffle" }, repeat { "ButtonRepeat" }, startEnd { "ButtonStartEnd" };
    juce::Label cpuLabel, cpuUsage;
    CPKTextButton autoChange { "ButtonAutoChange" };
    CPKCpuMeterComponent cpuMeter;
    int tickCounter = 0;
    int lastPercent = 0;
};
