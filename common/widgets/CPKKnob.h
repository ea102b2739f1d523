#pragma once

#include "common/widgets/CPKFilmStripKnob.h"

// The film-strip knob of the effect edit panes, the transport, the mixer and the pedal set-up.
class CPKKnob : public CPKFilmStripKnob<CPKRelayedSlider>
{
public:
    CPKKnob (const juce::String& componentName = {}, juce::Image* filmStrip = nullptr, int numFrames = 0)
        : CPKFilmStripKnob<CPKRelayedSlider> (componentName, filmStrip, numFrames)
    {
    }
};
