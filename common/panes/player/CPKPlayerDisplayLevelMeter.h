#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/player/CPKAudioPlayerManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// One bar of the level meters (307 x 6): the lit picture drawn over the unlit one up to the level
// in dB, a two-pixel peak mark held for 80 ticks, and a fall of 0.4 dB a tick. A song change
// resets it on the next tick that serves the request (the old song's peak does not linger).
class CPKPlayerDisplayLevelMeter : public juce::Component, public CPKGuiManagerListener, public CPKAudioPlayerManagerListener
{
public:
    static constexpr double floorDb = -40.0, ceilingDb = 0.0, fallPerTick = 0.4;
    static constexpr int holdTicks = 80;

    CPKPlayerDisplayLevelMeter();
    ~CPKPlayerDisplayLevelMeter() override;

    // [message] A new reading (linear amplitude, 1.0 full scale).
    void setLevel (double value, bool repaintNow);
    // [message] One tick of fall and hold countdown.
    void decay();
    // [message] Back to rest: level and peak at the floor, no hold.
    void reset();
    // [message] Resets when a song change asked for it since the last call.
    void guiTick (CPKGuiManager*) override;

    // The lit width in pixels for a level in dB (even, so the bar moves two pixels at a time).
    int pixelsFor (double db) const noexcept;

    double getLevel() const noexcept { return level; }
    double getPeak() const noexcept { return peak; }
    int getHoldCounter() const noexcept { return holdCounter; }

    // [any] The player's thread sends it when the next song opens.
    void songUnloaded (CPKAudioPlayerManager*) override { resetRequested.store (true, std::memory_order_release); }

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    CPKAudioPlayerManager* player;
    juce::Image offImage, onImage;
    double level = floorDb, peak = floorDb;
    const double range = ceilingDb - floorDb;
    int holdCounter = 0;
    std::atomic<bool> resetRequested { false };
};
