#pragma once

#include "common/widgets/CPKFilmStripKnob.h"
#include "common/widgets/CPKSievePanKnob.h"

// The film-strip knob of the guitar-extraction panes, over the pan knob's sector mapping.
class CPKEncoderKnob : public CPKFilmStripKnob<CPKSievePanKnob>
{
public:
    CPKEncoderKnob (const juce::String& componentName = {}, juce::Image* filmStrip = nullptr, int numFrames = 0)
        : CPKFilmStripKnob<CPKSievePanKnob> (componentName, filmStrip, numFrames)
    {
    }
};
