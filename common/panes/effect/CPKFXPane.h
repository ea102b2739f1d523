#pragma once

#include "common/gui/CPKGuiManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKFXBodyPane;
class CPKFXHeaderPane;

// The effect section of the main window: the program header at the top and the body with the
// routing view and the racks, over the shared picture behind the header and the routing view.
// 812 x 432 with both racks shown, 812 x 334 with one.
class CPKFXPane : public juce::Component, public CPKGuiManagerListener
{
public:
    static constexpr int twoRackHeight = 432;
    static constexpr int oneRackHeight = 334;

    CPKFXPane();
    ~CPKFXPane() override;

    CPKFXBodyPane* getBodyPane() const noexcept { return bodyPane.get(); }
    CPKFXHeaderPane* getHeaderPane() const noexcept { return headerPane.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void ampEditPanelShownChanged (CPKGuiManager*) override;

private:
    void setSizeForMode();

    CPKGuiManager* guiManager;
    std::unique_ptr<CPKFXBodyPane> bodyPane;
    std::unique_ptr<CPKFXHeaderPane> headerPane;
    juce::Image* background = nullptr;
};
