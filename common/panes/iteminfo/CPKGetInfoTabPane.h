#pragma once

#include "common/panes/iteminfo/CPKItemInfoBase.h"
#include "common/panes/iteminfo/CPKItemInfoButtonLook.h"
#include "common/widgets/CPKLookAndFeelVariants.h"

#include <memory>

class CPKTabbedComponent;
class CPKTextButton;

// The two tabs of the single-item window: the information page for the item's Type and the
// description page, switched by two lozenge buttons at the top centre. The tab shown last is
// remembered across dialogs.
class CPKGetInfoTabPane : public juce::Component, public CPKItemInfoBase, public juce::Button::Listener
{
public:
    CPKGetInfoTabPane (CPKLibData* item, int isCurrentProgram, int mode);
    ~CPKGetInfoTabPane() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The description page first, so that a save or upload of the information page carries it.
    void applyChanges() override;
    void showItem() override;
    void buttonClicked (juce::Button*) override;

    CPKTabbedComponent* getTabs() const noexcept { return tabs.get(); }
    CPKTextButton* getInfoButton() const noexcept { return infoButton.get(); }
    CPKTextButton* getDescriptionButton() const noexcept { return descriptionButton.get(); }
    juce::Component* getInfoPage() const;
    juce::Component* getDescriptionPage() const;

private:
    // A new information page for the item's Type; null for a Type without one.
    juce::Component* createInfoPage (bool songForOtherTypes) const;
    void putInfoPage (juce::Component* page);

    std::unique_ptr<CPKItemInfoButtonLook<CPKLookAndFeelTabButton>> tabLook;
    std::unique_ptr<CPKTabbedComponent> tabs;
    std::unique_ptr<CPKTextButton> infoButton, descriptionButton;
};
