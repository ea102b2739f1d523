/*
 * Turns a pedal position into a bar count, then paints that many copies of one picture upwards
 * over a background.
 */
#include "common/panes/pedal/CPKExpPedalMeter.h"

#include "marlow_juce/common/CMBXResource.h"

#include <algorithm>
#include <cmath>

CPKExpPedalMeter::CPKExpPedalMeter() : juce::Component ("ExpPedalMeter")
{
    if (auto* resources = CMBXResource::instance())
    {
        bar = resources->loadImage ("ExpPedalMeterBar", "png");
        background = resources->loadImage ("ExpPedalMeterBack", "png");
    }
    setSize (meterWidth, meterHeight);
}

int CPKExpPedalMeter::barCountFor (int position) noexcept
{
    const int p = std::clamp (position, 0, 127);
    // Truncation keeps the top bar for 127 alone: 126 gives 44.6, so 44, and 2 gives 0.7, so none.
    return (int) std::trunc ((double) p / 127.0 * (double) maxBars);
}

void CPKExpPedalMeter::setPosition (int position)
{
    barCount = barCountFor (position);
    repaint();
}

void CPKExpPedalMeter::paint (juce::Graphics& g)
{
    g.setOpacity (isEnabled() ? 1.0f : 0.5f);
    if (background.isValid())
        g.drawImage (background, 0, 0, getWidth(), getHeight(), 0, 0, background.getWidth(), background.getHeight());
    if (! bar.isValid())
        return;
    // Each bar sits two pixels above the last: at height 94, from y 91 down to y 3 for the 45th.
    for (int i = 0; i < barCount; ++i)
        g.drawImageAt (bar, 3, getHeight() - 3 - 2 * i);
}
