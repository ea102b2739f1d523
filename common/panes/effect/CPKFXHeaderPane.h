#pragma once

#include "common/app/CPKKeyEventHandlerListener.h"
#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibraryListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class CPKAboutPane;
class CPKAuditionManager;
class CPKEffectManager;
class CPKFXGuitarProgramSelector;
class CPKKeyEventHandler;
class CPKLibData;
class CPKLibraryManager;
class CPKModalBasePane;
class CPKSnapshotManager;
class CPKTextButton;

// The 812 x 57 row at the top of the effect section: the guitar program selector and the buttons
// that step, compare, save, save as, describe, upload, snapshot and audition the current guitar
// program, switch the pedal-settings window and open the about box. It keeps no program data: every
// state it shows is read from the managers when the GUI tick carries out its refresh request.
class CPKFXHeaderPane : public juce::Component,
                        public CPKLibraryListener,
                        public CPKEffectListener,
                        public CPKGuiManagerListener,
                        public CPKKeyEventHandlerListener,
                        public juce::Button::Listener
{
public:
    static constexpr int height = 57;
    static constexpr int width = 812;
    static constexpr juce::uint32 litTextColour = 0xFF00A0FF;
    static constexpr juce::uint32 unlitTextColour = 0xFFFFFFFF;

    // The item information window's three pages the header opens.
    enum InfoMode
    {
        getInfoMode = 0,
        saveAsNewMode = 1,
        uploadMode = 2
    };

    // How the header reaches windows that live elsewhere; tests replace them.
    struct Hooks
    {
        // The item information window, modal, for the engine's current program. Unset: a plain
        // modal box with the window's title and the program's name and author.
        std::function<void (CPKLibData* program, int mode)> showItemInfo;
    };
    static Hooks& hooks();

    CPKFXHeaderPane();
    ~CPKFXHeaderPane() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // What the buttons show is made of.
    struct ButtonInputs
    {
        bool hasProgram = false;
        bool online = false, comparing = false, edited = false, infoChanged = false;
        bool auditionPlaying = false, pedalShown = false;
    };
    // [message] Enabled and lit states of the buttons from the engine, audition and GUI managers.
    void updateButtonStates();
    void applyButtonStates (const ButtonInputs& in);

    // [message] The commands behind the buttons.
    void buttonClicked (juce::Button* button) override;
    void saveProgram();
    void saveProgramAsNew (CPKTextButton* button);
    void showProgramInfo (CPKTextButton* button);
    void uploadCurrentProgram (CPKTextButton* button);
    void takeSnapshot();
    void showSnapshotMenu();
    void showRiffMenu();
    void openAboutWindow();
    void closeAboutWindow();
    CPKAboutPane* getAboutPane() const noexcept { return aboutPane.get(); }

    // [any] Engine notices only ask for a refresh on the next GUI tick.
    void guitarProgramChanged (CPKEffectManager*) override { requestRefresh(); }
    void reservedNotice2 (CPKEffectManager*) override { requestRefresh(); }
    void guitarProgramCompareOn (CPKEffectManager*) override { requestRefresh(); }
    void guitarProgramCompareOff (CPKEffectManager*) override { requestRefresh(); }
    void guitarProgramEdited (CPKEffectManager*) override { requestRefresh(); }
    void guitarProgramUnedited (CPKEffectManager*) override { requestRefresh(); }
    void programInfoChanged (CPKEffectManager*) override { requestRefresh(); }

    // [message] GUI manager.
    void guiTick (CPKGuiManager*) override;
    void pedalSettingsShownChanged (CPKGuiManager*) override { requestRefresh(); }
    void deferredUpdate (int) override;

    // [message] Ctrl+U.
    void keyHandled (CPKKeyEventHandler*) override;

    CPKFXGuitarProgramSelector* getProgramSelector() const noexcept { return programSelector.get(); }
    // For tests: how many refreshes have run.
    int getRefreshCount() const noexcept { return refreshCount; }

    // The buttons, by the names the tests and the layout tables use.
    CPKTextButton* plektraButton() const noexcept { return buttons[0].get(); }
    CPKTextButton* programUpButton() const noexcept { return buttons[1].get(); }
    CPKTextButton* programDownButton() const noexcept { return buttons[2].get(); }
    CPKTextButton* compareButton() const noexcept { return buttons[3].get(); }
    CPKTextButton* saveButton() const noexcept { return buttons[4].get(); }
    CPKTextButton* saveAsButton() const noexcept { return buttons[5].get(); }
    CPKTextButton* infoButton() const noexcept { return buttons[6].get(); }
    CPKTextButton* snapshotButton() const noexcept { return buttons[7].get(); }
    CPKTextButton* uploadButton() const noexcept { return buttons[8].get(); }
    CPKTextButton* auditionButton() const noexcept { return buttons[9].get(); }
    CPKTextButton* pedalButton() const noexcept { return buttons[10].get(); }
    CPKTextButton* auditionRiffsButton() const noexcept { return buttons[11].get(); }
    CPKTextButton* snapshotHistoryButton() const noexcept { return buttons[12].get(); }
    static constexpr int numButtons = 13;

private:
    // A notice may come from a marker's effect changer thread: it only raises this flag, which the
    // next tick (message thread) turns into the deferred-update request.
    void requestRefresh() noexcept { refreshPending.store (true, std::memory_order_release); }
    void setupImagesAndHints();
    void setLit (CPKTextButton* button, bool lit);
    void runWindowCommand (CPKTextButton* button, int mode);
    void showSaveFailedAlert();

    CPKGuiManager* guiManager = nullptr;
    CPKEffectManager* effectManager = nullptr;
    CPKLibraryManager* libraryManager = nullptr;
    CPKAuditionManager* auditionManager = nullptr;
    CPKSnapshotManager* snapshotManager = nullptr;
    CPKKeyEventHandler* keyEventHandler = nullptr;
    std::unique_ptr<CPKAboutPane> aboutPane;
    std::unique_ptr<CPKModalBasePane> aboutCover;
    std::unique_ptr<juce::LookAndFeel> plektraButtonLookAndFeel;
    std::unique_ptr<CPKFXGuitarProgramSelector> programSelector;
    std::unique_ptr<CPKTextButton> buttons[numButtons];
    std::atomic<bool> refreshPending { false };
    int refreshCount = 0;
};
