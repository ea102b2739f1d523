#pragma once

#include "common/panes/iteminfo/CPKItemInfoBase.h"
#include "common/panes/iteminfo/CPKItemInfoButtonLook.h"

#include <memory>

class CPKGetInfoTabPane;
class CPKListData;
class CPKTextButton;

// The content of the item information window for one item: the tab pane and the row of OK (Save,
// Upload or Close by the mode), Cancel, Previous and Next. Previous and Next step through the list
// the window was opened from, applying the edits first.
class CPKGetInfoPane : public juce::Component, public CPKItemInfoBase, public juce::Button::Listener
{
public:
    CPKGetInfoPane (CPKListData* list, CPKLibData* item, int isCurrentProgram, int mode);
    ~CPKGetInfoPane() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void applyChanges() override;
    void showItem() override;
    void buttonClicked (juce::Button*) override;

    // OK: applies every tab (unless the item is online) and ends the dialog.
    void confirm();
    // Previous and Next: apply, then show the neighbour in the list; false when there is none.
    bool step (bool forwards);

    CPKGetInfoTabPane* getTabPane() const noexcept { return tabPane.get(); }
    CPKTextButton* getOkButton() const noexcept { return okButton.get(); }
    CPKTextButton* getCancelButton() const noexcept { return cancelButton.get(); }
    CPKTextButton* getPreviousButton() const noexcept { return previousButton.get(); }
    CPKTextButton* getNextButton() const noexcept { return nextButton.get(); }
    // The title the window shows: the item's category and display name.
    juce::String getItemTitle() const;

private:
    void setUpButtons();
    void updateTitle();
    void updateOkButton();
    CPKLibData* neighbour (bool forwards) const;

    CPKListData* list = nullptr;
    CPKItemInfoButtonLook<CPKLookAndFeel> buttonLook;
    std::unique_ptr<juce::Image> background;
    std::unique_ptr<CPKGetInfoTabPane> tabPane;
    std::unique_ptr<CPKTextButton> okButton, cancelButton, previousButton, nextButton;
};
