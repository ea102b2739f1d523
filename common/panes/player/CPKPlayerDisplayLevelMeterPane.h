#pragma once

#include "common/gui/CPKGuiManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKEffectManager;
class CPKLabel;
class CPKPlayerDisplayLevelMeter;

// The level-meter view of the player display: left over right bar of the mix the recorder
// receives (the output mixer's second pair), read on every GUI tick while the view is shown.
class CPKPlayerDisplayLevelMeterPane : public juce::Component, public CPKGuiManagerListener
{
public:
    CPKPlayerDisplayLevelMeterPane();
    ~CPKPlayerDisplayLevelMeterPane() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    // [message]
    void guiTick (CPKGuiManager*) override;

    CPKPlayerDisplayLevelMeter& getLeftMeter() const noexcept { return *leftMeter; }
    CPKPlayerDisplayLevelMeter& getRightMeter() const noexcept { return *rightMeter; }

private:
    CPKGuiManager* guiManager;
    CPKEffectManager* effects;
    std::unique_ptr<CPKLabel> leftLabel, rightLabel;
    std::unique_ptr<CPKPlayerDisplayLevelMeter> leftMeter, rightMeter;
    std::unique_ptr<CPKLabel> scale0Upper, scale0Lower, scale6Upper, scale6Lower, scaleDbUpper, scaleDbLower;
};
