/*
 * Stacks the transport strip, list and status strip in one component, and defines a fixed,
 * click-through strip that fetches its picture when built.
 */
#include "common/panes/library/CPKPlayerPane.h"

#include "common/panes/shell/CPKShellPanes.h"
#include "common/panes/shell/CPKPlayerStatusPane.h"
#include "common/panes/library/CPKListPane.h"
#include "common/widgets/CPKImageManager.h"

CPKPlayerPane::CPKPlayerPane() : juce::Component ("PKPlayerPane")
{
    listPane = std::make_unique<CPKListPane>();
    addAndMakeVisible (*listPane);
    statusPane = std::make_unique<CPKPlayerStatusPane>();
    addAndMakeVisible (*statusPane);
    transportPane = std::make_unique<CPKPlayerTransportPane>();
    addAndMakeVisible (*transportPane);
    // Comes last because the size change calls resized(), which dereferences all three children.
    setSize (812, 249);
}

CPKPlayerPane::~CPKPlayerPane()
{
    listPane.reset();
    statusPane.reset();
    transportPane.reset();
}

void CPKPlayerPane::resized()
{
    const int w = getWidth(), h = getHeight();
    // At h = 249 the list covers rows 68 to 212 and the status strip 214 to 247; the transport
    // strip, added last, is drawn over the shared row 68.
    listPane->setBounds (0, 68, w, h - 104);
    statusPane->setBounds (0, h - 35, w, 34);
    transportPane->setBounds (0, 0, w, 69);
}

CPKCornerLeftPane::CPKCornerLeftPane() : juce::Component ("PKCornerLeftPane")
{
    if (auto* images = CPKImageManager::instance())
        picture = images->getImage (0, "Background_UpperRouting");
    setSize (816, 30);
    setInterceptsMouseClicks (false, false);
}

// The corner shows what lies behind it; the picture is kept for the routing strip it matches.
void CPKCornerLeftPane::paint (juce::Graphics& g) { g.setColour (juce::Colours::black); }
