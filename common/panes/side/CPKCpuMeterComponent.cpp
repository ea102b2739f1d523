/*
 * Draws a load as a background picture with the left part of a second picture over it; setValue
 * triggers the drawing and litWidth decides how much shows.
 */
#include "common/panes/side/CPKCpuMeterComponent.h"

#include "marlow_juce/common/CMBXResource.h"

#include <cmath>

CPKCpuMeterComponent::CPKCpuMeterComponent()
{
    setName ("PKCpuMeterComponent");
    if (auto* resource = CMBXResource::instance())
    {
        backImage = resource->loadImage ("CPUMeterBack", "png");
        meterImage = resource->loadImage ("CPUMeter", "png");
    }
    setSize (62, 8);
}

void CPKCpuMeterComponent::setValue (double v)
{
    if (v == value)
        return;
    value = v;
    repaint();
}

int CPKCpuMeterComponent::litWidth (double v, int pictureWidth) noexcept
{
    // Out-of-range loads would otherwise reach past the picture or give a negative source width.
    if (std::isnan (v) || pictureWidth <= 0)
        return 0;
    v = juce::jlimit (0.0, 1.0, v);
    const int d = (int) (pictureWidth * v);
    // Rounds up past d: 29 gives 29 + 3 - 2 = 30, while 30 gives 33, so even a load of 0 lights 3
    // columns.
    return juce::jmin (pictureWidth, d + 3 - d % 3);
}

void CPKCpuMeterComponent::paint (juce::Graphics& g)
{
    if (backImage.isValid())
        g.drawImageAt (backImage, 0, 0);
    if (! meterImage.isValid())
        return;
    const int w = litWidth (value, meterImage.getWidth());
    // Source and target have the same width, so the picture is uncovered, not stretched.
    if (w > 0)
        g.drawImage (meterImage, 2, 1, w, meterImage.getHeight(), 0, 0, w, meterImage.getHeight());
}
