#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A dark rim under letters whose ground can be as light as they are (an orange selection panel, a
// glossy tab): laid out as drawFittedText lays them out, so that the text drawn after it sits in it.
// On a dark ground it does not show.
inline void drawTextHalo (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                          juce::Justification justification, int maxLines, float minimumScale,
                          juce::Colour halo = juce::Colours::black.withAlpha (0.7f))
{
    if (text.isEmpty() || area.isEmpty())
        return;
    juce::GlyphArrangement letters;
    letters.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                           justification, maxLines, minimumScale);
    juce::Path outline;
    letters.createPath (outline);
    g.setColour (halo);
    g.strokePath (outline, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (outline);
}
