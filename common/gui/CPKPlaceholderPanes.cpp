#include "common/gui/CPKPlaceholderPanes.h"

#include "common/gui/CPKAboutPane.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPlayerStatusPane.h"
#include "common/gui/CPKWindowHelpers.h"

CPKPlaceholderPane::CPKPlaceholderPane (const juce::String& className, juce::Colour f) : fill (f)
{
    setName (className);
    setOpaque (fill.isOpaque());
}

void CPKPlaceholderPane::paint (juce::Graphics& g)
{
    g.fillAll (fill);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawRect (getLocalBounds());
    g.setFont (12.0f);
    g.drawText (getName(), getLocalBounds().reduced (6, 4), juce::Justification::topLeft, true);
}


CPKCatalogBasePane::CPKCatalogBasePane (const juce::String& className, int k)
    : CPKPlaceholderPane (className, juce::Colour (0xf0101114)), kind (k)
{
}

void CPKCatalogBasePane::buildLayout() { setSize (970, isSmallDisplay() ? 512 : 681); }

