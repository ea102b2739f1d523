/*
 * Draws plain labelled areas: the base class paints the fill, a faint border and the component's
 * own name, and each derived constructor supplies the name, colour and size.
 */
#include "common/gui/CPKPlaceholderPanes.h"

#include "common/gui/CPKAboutPane.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPlayerStatusPane.h"
#include "common/gui/CPKWindowHelpers.h"

CPKPlaceholderPane::CPKPlaceholderPane (const juce::String& className, juce::Colour f) : fill (f)
{
    setName (className);
    // An opaque component promises to cover its whole area. The routing pane's fill has alpha 0,
    // so the flag stays off and the parent is painted behind it.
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

CPKFXRoutingPane::CPKFXRoutingPane() : CPKPlaceholderPane ("CPKFXRoutingPane", juce::Colour (0x00000000))
{
    setSize (812, 185);
}


CPKPedalSettingsPane::CPKPedalSettingsPane() : CPKPlaceholderPane ("CPKPedalSettingsPane", juce::Colour (0xff2b2e33))
{
    setSize (360, 240);
}

CPKSeqBasePane::CPKSeqBasePane() : CPKPlaceholderPane ("CPKSeqBasePane", juce::Colour (0xff2b2e33))
{
    setSize (655, 400);
}
