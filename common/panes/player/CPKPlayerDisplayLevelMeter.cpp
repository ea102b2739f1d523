/*
 * Turns linear amplitude readings into a dB bar with a held peak mark. A reading can only raise
 * the bar and decay is what lowers it, so the owner calls both on each tick. The player's song
 * notification only sets an atomic flag, which guiTick turns into a reset on the message thread.
 * Bar and peak mark go through the same pixel formula, so they line up when painted.
 */
#include "common/panes/player/CPKPlayerDisplayLevelMeter.h"

#include "common/player/CPKAudioPlayerManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cmath>

CPKPlayerDisplayLevelMeter::CPKPlayerDisplayLevelMeter()
    : juce::Component ("PlayerDisplayPane"), player (CPKAudioPlayerManager::instance())
{
    if (auto* resources = CMBXResource::instance())
    {
        offImage = resources->loadImage ("LevelMeterOff", "png");
        onImage = resources->loadImage ("LevelMeter", "png");
    }
    setSize (307, 6);
    if (player != nullptr)
        player->addListener (this);
}

CPKPlayerDisplayLevelMeter::~CPKPlayerDisplayLevelMeter()
{
    if (player != nullptr)
        player->removeListener (this);
}

void CPKPlayerDisplayLevelMeter::setLevel (double value, bool repaintNow)
{
    // Squaring drops the sign: 0.5 and -0.5 both give about -6.02 dB. Zero gives minus infinity,
    // which loses to the current level.
    const double v = 10.0 * std::log10 (value * value);
    const double a = level < v ? v : level; // a NaN reading compares false and keeps the level
    const double e = floorDb > a ? floorDb : (ceilingDb < a ? ceilingDb : a);
    if (e >= peak)
    {
        peak = e;
        holdCounter = holdTicks;
    }
    if (e != level)
    {
        level = e;
        if (repaintNow)
            repaint();
    }
}

void CPKPlayerDisplayLevelMeter::decay()
{
    // When the hold runs out the mark drops to the floor, and the next setLevel takes the current
    // bar level as the new peak.
    if (holdCounter > 0 && --holdCounter == 0)
    {
        peak = floorDb;
        repaint();
    }
    const double next = juce::jmax (level - fallPerTick, floorDb);
    if (next != level)
    {
        level = next;
        repaint();
    }
}

void CPKPlayerDisplayLevelMeter::reset()
{
    holdCounter = 0;
    level = peak = floorDb;
    repaint();
}

void CPKPlayerDisplayLevelMeter::guiTick (CPKGuiManager*)
{
    if (resetRequested.exchange (false, std::memory_order_acquire))
        reset();
}

int CPKPlayerDisplayLevelMeter::pixelsFor (double db) const noexcept
{
    // The added 0.01 keeps a sliver lit at the floor: at 307 pixels, -40 dB gives 3.07, cut to 3
    // and masked to 2; -20 dB gives 156.
    const int x = (int) (((db - floorDb) / range + 0.01) * getWidth());
    return x & ~1;
}

void CPKPlayerDisplayLevelMeter::paint (juce::Graphics& g)
{
    if (offImage.isValid())
        g.drawImage (offImage, 0, 0, getWidth(), getHeight(), 0, 0, offImage.getWidth(), offImage.getHeight());
    if (! onImage.isValid())
        return;
    const int h = onImage.getHeight();
    const int x = pixelsFor (level);
    if (x > 0)
        g.drawImage (onImage, 0, 0, x, h, 0, 0, x, h);
    if (holdCounter > 0)
    {
        const int px = pixelsFor (peak);
        if (px >= 1)
            g.drawImage (onImage, px, 0, 2, h, px, 0, 2, h);
    }
}
