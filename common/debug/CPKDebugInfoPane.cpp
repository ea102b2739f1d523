#include "common/debug/CPKDebugInfoPane.h"

#include "common/debug/CPKDebugReferencePane.h"
#include "common/debug/CPKDebugStyle.h"

using namespace CPKDebugStyle;

// The developer page names the debug window's own release, which stays put while the program's
// version moves on; the program's version is the splash's and the about box's to show.
juce::String CPKDebugInfoPane::versionText() { return "Plektra Version 1.0.0.1"; }

CPKDebugInfoPane::CPKDebugInfoPane() : juce::Component ("DebugInfoPane")
{
    adopt (*this, titleLabel, makeLabel ("LabelPlaybaskBuffer", "INFO\n", 18.0f, true));
    adopt (*this, hintLabel, makeLabel ("new label", "Click the next link if you want to know a change of Plektra.", 15.0f));
    adopt (*this, changelistLink, std::make_unique<CPKDebugLink> ("Changelist", CPKDebugReferencePane::juceApiAddress));
    adopt (*this, versionLabel, makeLabel ("LabelVersion", "label text", 15.0f));
    versionLabel->setText (versionText(), juce::dontSendNotification);
    setSize (450, 350);
}

CPKDebugInfoPane::~CPKDebugInfoPane()
{
    titleLabel.reset();
    hintLabel.reset();
    changelistLink.reset();
    versionLabel.reset();
}

void CPKDebugInfoPane::paint (juce::Graphics& g)
{
    // Three fills over the page; the last, opaque white, is what shows.
    g.fillAll (juce::Colour (0x30ffffff));
    g.setColour (juce::Colour (0x5b000000));
    g.fillRect (getLocalBounds());
    g.setColour (juce::Colours::white);
    g.fillRect (getLocalBounds());
}

void CPKDebugInfoPane::resized()
{
    titleLabel->setBounds (5, 5, proportionOfWidth (0.2222f), 25);
    // Above the top edge on purpose: the page never shows the hint or the link.
    hintLabel->setBounds (10, -75, 395, 24);
    changelistLink->setBounds (15, -50, 65, 18);
    versionLabel->setBounds (20, 45, 150, 24);
}
