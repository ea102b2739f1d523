#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/panes/effect/CPKFXPaneSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKEffectManager;
class CPKGuiManager;
class CPKImageManager;
class CPKTextButton;

// What the two racks share: a model picture as background, looked up again at the next paint after a
// full refresh, a row of picture buttons placed from the engine's control layout, and the refresh
// messages they post themselves when the program is saved or edited.
class CPKFXRackPane : public juce::Component, public juce::Button::Listener, public CPKEffectListener
{
public:
    struct FocusRow
    {
        int order;    // above 0: the button takes part in the focus traversal
        bool repeats; // repeats every 300 ms while held
    };

    ~CPKFXRackPane() override;

    // [message] Shows, places and dresses the buttons for the engine's present state.
    virtual void updateButtons() = 0;
    CPKTextButton* getButton (int index) const { return buttons[(size_t) index].get(); }
    bool isBackgroundStale() const noexcept { return backgroundStale; }
    const juce::Image* getBackground() const noexcept { return background; }
    const CPKFXPaneMessenger& getMessenger() const noexcept { return messenger; }

    void paint (juce::Graphics& g) override;
    void handleMessage (const juce::Message& m);

    void guitarProgramCompareOn (CPKEffectManager*) override { messenger.post (CPKFXMessages::fullRefresh); }
    void guitarProgramCompareOff (CPKEffectManager*) override { messenger.post (CPKFXMessages::fullRefresh); }
    void guitarProgramEdited (CPKEffectManager*) override { messenger.post (CPKFXMessages::fullRefresh); }
    void guitarProgramUnedited (CPKEffectManager*) override { messenger.post (CPKFXMessages::fullRefresh); }

protected:
    explicit CPKFXRackPane (const char* componentName);
    // [message] The model picture the rack shows now; null for none.
    virtual juce::Image* lookUpBackground() = 0;
    void createButtons (const FocusRow* rows, int count);
    void deleteButtons();

    CPKGuiManager* guiManager;
    CPKEffectManager* engine;
    CPKImageManager* imageManager;
    std::vector<std::unique_ptr<CPKTextButton>> buttons;
    juce::Image* background = nullptr;
    bool backgroundStale = true;
    CPKFXPaneMessenger messenger;
};
