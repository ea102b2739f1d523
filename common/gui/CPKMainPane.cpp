/*
 * Sets the pane's starting size and fills it with one colour.
 */
#include "common/gui/CPKMainPane.h"

CPKMainPane::CPKMainPane()
{
    setSize (1024, 720);
}

void CPKMainPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202226));
}
