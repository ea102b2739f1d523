#pragma once

#include "common/audio/CPKAudioDeviceListener.h"
#include "common/engine/CPKEffectListener.h"
#include "common/engine/CPKStageTimes.h"
#include "common/gui/CPKGuiManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The CPU time of the audio block: the processor's block and the whole process call against the
// period, then each processing stage in time-stamp counts (now, average, maximum). It measures only
// while it is showing: the processor then counts each stage of every block.
class CPKDebugCpuUsagePane : public juce::Component,
                             public CPKEffectListener,
                             public CPKAudioDeviceListener,
                             public CPKGuiManagerListener,
                             public juce::Slider::Listener
{
public:
    CPKDebugCpuUsagePane();
    ~CPKDebugCpuUsagePane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override {}
    void guiTick (CPKGuiManager*) override;

    struct Figures
    {
        double now = 0.0, average = 0.0, maximum = 0.0;
    };
    // Counts of a row of CPKStageTimes since the measurement started; for the two totals, the
    // fraction of the period (the processor's load measure) as well.
    Figures getCycles (int row) const { return cycles[(size_t) row]; }
    Figures getLoad (int totalRow) const { return totalRow == CPKStageTimes::block ? loadByBlock : loadByCallback; }
    bool isMeasuring() const noexcept { return measuring; }

private:
    struct Row
    {
        juce::Label* name = nullptr;
        juce::Slider* bar = nullptr;
        juce::Label* now = nullptr;
        juce::Label* avg = nullptr;
        juce::Label* max = nullptr;
        juce::Label* avgPercent = nullptr;
        juce::Label* maxPercent = nullptr;
    };

    juce::Label* addLabel (const juce::String& name, const juce::String& text, float height, bool bold,
                           juce::Justification justification, juce::Rectangle<int> bounds);
    juce::Slider* addBar (const juce::String& name, double maximum, double interval, juce::Rectangle<int> bounds);
    void startMeasuring();
    void stopMeasuring();
    void update();

    std::vector<std::unique_ptr<juce::Component>> children;
    std::vector<juce::Rectangle<int>> childBounds;
    juce::Label* title = nullptr;
    Row rows[CPKStageTimes::numRows];

    bool measuring = false;
    uint64_t baseBlocks = 0;
    uint64_t baseSums[CPKStageTimes::numRows] {};
    Figures cycles[CPKStageTimes::numRows];
    Figures loadByBlock, loadByCallback;
    // The time-stamp counter's rate, from the counter against the clock since the pane was made.
    uint64_t calibrationCounter = 0;
    double calibrationMs = 0.0;
};
