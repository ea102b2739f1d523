#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/widgets/CPKDragEditLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class CPKEffectManager;
class CPKGuiManager;
class CPKTextButton;

// The 99 x 21 field in the routing view that shows and sets the current guitar program's output
// level (0.0 to 20.0): dragged, typed, or stepped by a tenth with two repeating arrow buttons. The
// engine holds the level; the field writes every change straight to it and shows the engine's own
// text after each change and each program, compare or edit notice.
class CPKFXProgramLevelPane : public juce::Component,
                              private juce::MessageListener,
                              public juce::Label::Listener,
                              public CPKDragEditLabelListener,
                              public CPKEffectListener,
                              public juce::Button::Listener
{
public:
    static constexpr int refreshMessage = 0x01233210;
    // The program level: effect kind 11, parameter 0, no module.
    static constexpr int levelKind = 11;

    CPKFXProgramLevelPane();
    ~CPKFXProgramLevelPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    // [any] Each only posts a refresh: the engine may tell from an effect changer's thread.
    void guitarProgramChanged (CPKEffectManager*) override { postRefresh(); }
    void guitarProgramCompareOn (CPKEffectManager*) override { postRefresh(); }
    void guitarProgramCompareOff (CPKEffectManager*) override { postRefresh(); }
    void guitarProgramEdited (CPKEffectManager*) override { postRefresh(); }
    void guitarProgramUnedited (CPKEffectManager*) override { postRefresh(); }

    // [message] Shows the engine's text of the level.
    void refreshLevel();

    // [message] How many posted refreshes have been shown.
    int getRefreshCount() const noexcept { return refreshCount; }

    CPKDragEditLabel* getLevelEditor() const noexcept { return levelEditor.get(); }
    CPKTextButton* getLevelUpButton() const noexcept { return levelUpButton.get(); }
    CPKTextButton* getLevelDownButton() const noexcept { return levelDownButton.get(); }
    double getLevelMin() const noexcept { return levelMin; }
    double getLevelMax() const noexcept { return levelMax; }

private:
    void setupImagesAndHints();
    void handleMessage (const juce::Message& m) override;
    void postRefresh();
    void setLevel (double engineValue);

    CPKGuiManager* guiManager;
    CPKEffectManager* effectManager;
    juce::Image* backgroundImage = nullptr;
    double levelMin = 0.0;
    double levelMax = 0.0;
    std::unique_ptr<CPKDragEditLabel> levelEditor;
    std::unique_ptr<CPKTextButton> levelUpButton;
    std::unique_ptr<CPKTextButton> levelDownButton;
    // One refresh waits in the message queue at a time: the engine's notices from another thread
    // come faster than the message thread takes them, and each refresh shows the latest level.
    std::atomic<bool> refreshPending { false };
    int refreshCount = 0;
};
