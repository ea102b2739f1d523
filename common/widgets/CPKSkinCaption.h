#pragma once

#include "common/widgets/CPKFontManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Captions that the skin's pictures carry, drawn over them at run time so that they read in the
// interface language.
namespace CPKSkinCaption
{
// The amber the skin's pictures print their captions in.
constexpr juce::uint32 amber = 0xFFC59B0Au;

// The skin's bold face (the Japanese face in Japanese) at `height`, narrowed to fit `box` on one line.
inline void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, juce::Justification justification, float height,
                  juce::Colour colour = juce::Colour (amber))
{
    g.setColour (colour);
    g.setFont (CPKFontManager::fontFor (45).withHeight (height));
    g.drawFittedText (text, box, justification, 1, 0.6f);
}
} // namespace CPKSkinCaption
