#include "common/debug/CPKDebugTaskPane.h"

#include "common/app/CPKTaskManager.h"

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

int CPKDebugTaskPane::getNumRows() { return names.size(); }

void CPKDebugTaskPane::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (row < 0 || row >= names.size())
        return;
    g.setColour (juce::Colours::black);
    g.setFont (13.0f);
    g.drawText (names[row], 4, 0, width - 8, height, juce::Justification::centredLeft);
}

void CPKDebugTaskPane::guiTick (CPKGuiManager*)
{
    auto* tasks = CPKTaskManager::instance();
    const auto now = tasks != nullptr ? tasks->getRunningTaskNames() : juce::StringArray();
    if (now.size() != names.size())
        refreshPending = true;
    names = now;
    if (refreshPending)
    {
        refreshPending = false;
        listBox->updateContent();
    }
    listBox->repaint();
}
