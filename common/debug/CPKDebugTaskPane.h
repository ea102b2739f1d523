#pragma once

#include "common/gui/CPKGuiManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// An empty list box that is repainted on every GUI tick: it lists nothing and reads no manager.
class CPKDebugTaskPane : public juce::Component, public juce::ListBoxModel, public CPKGuiManagerListener
{
public:
    CPKDebugTaskPane();
    ~CPKDebugTaskPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void guiTick (CPKGuiManager*) override;

    juce::ListBox* getListBox() const noexcept { return listBox.get(); }

private:
    bool refreshPending = false;
    std::unique_ptr<juce::ListBox> listBox;
};
