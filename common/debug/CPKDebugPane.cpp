#include "common/debug/CPKDebugPane.h"

#include "common/debug/CPKDebugAudioPlayerPane.h"
#include "common/debug/CPKDebugCpuUsagePane.h"
#include "common/debug/CPKDebugParameterPane.h"
#include "common/debug/CPKDebugTabs.h"
#include "common/widgets/CPKTooltipWindow.h"

CPKDebugPane::CPKDebugPane()
{
    setName ("PKDebugPane");
    // The tabs are made of the library's own widgets; their tooltips (a link's address, what a
    // slider sets) show in the program's hint window.
    CPKTooltipWindow::showPlainTooltipsIn (*this);
    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    addAndMakeVisible (*tabs);
    tabs->setTabBarDepth (25);
    // A tab never shrinks below its name: those that find no room go to the bar's menu of extra
    // tabs, where their names read whole too.
    tabs->getTabbedButtonBar().setMinimumTabScaleFactor (1.0);
    const juce::Colour grey (0xFFD3D3D3);
    tabs->addTab ("Info", grey, new CPKDebugInfoPane(), true);
    tabs->addTab ("Audio Player", grey, new CPKDebugAudioPlayerPane(), true);
    tabs->addTab ("CPU Usage", grey, new CPKDebugCpuUsagePane(), true);
    tabs->addTab ("Routing", grey, new CPKDebugRoutingPane(), true);
    tabs->addTab ("Reference", grey, new CPKDebugReferencePane(), true);
    tabs->addTab ("List", grey, new CPKDebugListPane(), true);
    tabs->addTab ("Metronome", grey, new CPKDebugMetronomePane(), true);
    tabs->addTab ("Dialog", grey, new m_pDebugDialogPane(), true);
    tabs->addTab ("UserInfo", grey, new CPKDebugUserInfoPane(), true);
    tabs->addTab ("Mixer", grey, new CPKDebugMixerPane(), true);
    tabs->addTab ("Hardware", grey, new CPKDebugHardwarePane(), true);
    tabs->addTab ("Calyx", grey, new CPKDebugCalyxPane(), true);
    tabs->addTab ("Amp", grey, new CPKDebugAmpPane(), true);
    tabs->addTab ("Tuner", grey, new CPKDebugTarnPane(), true);
    tabs->addTab ("Loudness", grey, new CPKDebugLoudnessPane(), true);
    tabs->setCurrentTabIndex (0);
    setSize (550, 450);
}

CPKDebugPane::~CPKDebugPane() { tabs.reset(); }

void CPKDebugPane::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xFFFFFFFF)); }

void CPKDebugPane::resized() { tabs->setBounds (0, 0, getWidth(), getHeight()); }

void CPKDebugPane::selectTab (int index)
{
    if (tabs == nullptr)
        return;
    tabs->setCurrentTabIndex (index >= 0 && index < tabs->getNumTabs() ? index : 0);
}

int CPKDebugPane::getSelectedTab() const { return tabs != nullptr ? std::max (0, tabs->getCurrentTabIndex()) : 0; }
