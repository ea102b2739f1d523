#include "common/debug/CPKDebugTaskPane.h"

CPKDebugTaskPane::CPKDebugTaskPane()
{
    listBox = std::make_unique<juce::ListBox> ("ListBox", this);
    addAndMakeVisible (*listBox);
    setSize (600, 400);
    if (auto* gui = CPKGuiManager::instance())
        gui->addListener (this);
}

CPKDebugTaskPane::~CPKDebugTaskPane()
{
    if (auto* gui = CPKGuiManager::instance())
        gui->removeListener (this);
    listBox.reset();
}

void CPKDebugTaskPane::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xFFFFFFFF)); }

void CPKDebugTaskPane::resized() { listBox->setBounds (16, 16, getWidth() - 32, getHeight() - 32); }

int CPKDebugTaskPane::getNumRows() { return 0; }

void CPKDebugTaskPane::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}

void CPKDebugTaskPane::guiTick (CPKGuiManager*)
{
    // Nothing sets the flag: the list box keeps the content it read when it was made.
    if (refreshPending)
    {
        refreshPending = false;
        listBox->updateContent();
    }
    listBox->repaint();
}
