#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKProgramState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class CPKEffectManager;
class CPKExpPedalMeter;
class CPKKnob;
class CPKLabel;
class CPKLookAndFeelPedal;
class CPKModalBasePane;
class CPKPedalCalibrationPane;
class CPKTextButton;

// The content of the floating pedal-settings window: what the two foot switches do (program
// up/down, or per program a bypass or effect-parameter target with its tap factor), what the
// expression pedal moves and between which values, with LEDs, a pedal picture and a bar meter that
// follow the real pedal, and the way into the calibration. It keeps no assignment of its own:
// everything is read from and handed to the effect engine.
//
// Threads. Engine notices only store atomics (flash counts, red flags, the deferred-update
// request); components change on the message thread in refresh and guiTick.
class CPKPedalSettingsPane : public juce::Component,
                             public juce::ApplicationCommandTarget,
                             public CPKGuiManagerListener,
                             public CPKEffectListener,
                             public juce::DragAndDropContainer,
                             public juce::Slider::Listener,
                             public juce::Button::Listener
{
public:
    static constexpr int numTargets = 16, numFactors = 12;
    static constexpr int paneWidth = 396, paneHeight = 334;
    static constexpr int flashTicks = 10;

    struct FootSwitchTarget
    {
        const char* menuName;
        const char* shortName;
        int module; // whose bypassed flag the LED shows; -1 the selected module
    };
    // Out-of-range numbers (an edited program file) have no row: null.
    static const FootSwitchTarget* footSwitchTarget (int target) noexcept;
    // An empty text for a factor outside 0...11.
    static juce::String tapFactorName (int factor);

    CPKPedalSettingsPane();
    ~CPKPedalSettingsPane() override;

    // [message] Brings every child in line with the engine.
    void refresh();
    // The deferred refresh under the name the tick's callers know.
    void updateControls() { refresh(); }

    // ---- menus
    // The target name; "OFF" for a number outside the table.
    juce::String getFootSwitchTargetName (int target, bool shortForm) const;
    void buildExpPedalItems();
    void showFootSwitchTargetMenu (juce::Component* anchor, int footSwitch);
    void showTapFactorMenu (juce::Component* anchor, int footSwitch);
    void showExpPedalTargetMenu();
    void expPedalItemIdToTarget (int id, int& module, int& parameter) const;
    // The menus as they would open (tests read them without showing them).
    juce::PopupMenu makeFootSwitchTargetMenu (int footSwitch) const;
    juce::PopupMenu makeTapFactorMenu (int footSwitch) const;
    juce::PopupMenu makeExpPedalTargetMenu();
    // What a chosen item does; 0 (dismissed) does nothing.
    void footSwitchTargetChosen (int footSwitch, int result);
    void tapFactorChosen (int footSwitch, int result);
    void expPedalTargetChosen (int result);

    const std::vector<int>& getExpPedalItemIds() const noexcept { return expPedalItemIds; }
    const std::vector<juce::String>& getExpPedalItemTexts() const noexcept { return expPedalItemTexts; }
    const std::vector<bool>& getExpPedalItemStartsGroup() const noexcept { return expPedalItemStartsGroup; }

    // The window's place while dragging: the new top-left corner for a drag by (dx, dy) from
    // (startX, startY), kept within the displays as the pane's edges allow.
    static juce::Point<int> clampedDragPosition (int startX, int startY, int dx, int dy, int width, int height,
                                                 int totalWidth, int totalHeight) noexcept;
    // A stored place off every display moves to the middle of the main display.
    static juce::Point<int> placeOnScreen (juce::Point<int> stored, int width, int height,
                                           const juce::Array<juce::Rectangle<int>>& displays) noexcept;

    CPKPedalCalibrationPane* getCalibrationPane() const noexcept;
    juce::Component* findChild (const juce::String& name) const;
    int getLedFlashTicks (int footSwitch) const noexcept { return ledFlashTicks[(size_t) (footSwitch & 1)].load(); }
    bool isLedRed (int footSwitch) const noexcept { return ledRed[(size_t) (footSwitch & 1)].load(); }

    // ---- juce::Component
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void visibilityChanged() override;

    // ---- command target: every menu-bar command works while this window has the focus
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return findFirstTargetParentComponent(); }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    // ---- GUI manager
    void guiTick (CPKGuiManager*) override;
    void knobModeChanged (CPKGuiManager*) override { requestDeferredUpdate (0); }
    void deferredUpdate (int) override;

    // ---- effect engine [any thread]
    void modelChanged (CPKEffectManager*, int, int) override { requestDeferredUpdate (0); }
    void flangerTriggerChanged (CPKEffectManager*) override;
    void moduleConnected (CPKEffectManager*, int) override { requestDeferredUpdate (0); }
    void moduleDisconnected (CPKEffectManager*, int) override { requestDeferredUpdate (0); }
    void moduleActivated (CPKEffectManager*, int) override { requestDeferredUpdate (0); }
    void moduleBypassed (CPKEffectManager*, int) override { requestDeferredUpdate (0); }
    void guitarProgramChanged (CPKEffectManager*) override { requestDeferredUpdate (0); }
    void programModified (CPKEffectManager*) override { requestDeferredUpdate (0); }
    void expPedalMoved (CPKEffectManager*) override { requestDeferredUpdate (0); }
    void controlPedalTargetChanged (CPKEffectManager*) override { requestDeferredUpdate (0); }
    void footSwitchProgramStepped (CPKEffectManager*, int pedal) override;
    void controlPedalLatched (CPKEffectManager*, int pedal) override;
    void controlPedalTapCompleted (CPKEffectManager*, int pedal) override;
    void controlPedalLatchReleased (CPKEffectManager*, int pedal) override;
    void footSwitchAssignmentChanged (CPKEffectManager*) override;

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

private:
    // The program's pedal state, copied whole under the engine lock.
    struct Snapshot
    {
        bool hasProgram = false;
        int mode = 1;
        int selectedModule = 1;
        CPKProgramState state;
    };
    Snapshot readEngine() const;
    void setupSkinAndHints();
    void setLedRow (int footSwitch, int row);
    void setLedColour (int footSwitch, bool red);
    void setFootSwitchEnabled (int footSwitch, bool enabled);
    int expPedalTextIndex (int module, int param) const;
    void openCalibration();
    void closeWindow();
    void dragTo (const CPKWindowDrag::Step& step);
    CPKLabel* makeLabel (std::unique_ptr<CPKLabel>& label, const char* name, const char* text);

    CPKGuiManager* guiManager = nullptr;
    CPKEffectManager* effectManager = nullptr;
    std::unique_ptr<CPKLookAndFeelPedal> pedalLookAndFeel;
    // Only references: the cover deletes the calibration pane, and closing deletes the cover.
    juce::Component::SafePointer<CPKPedalCalibrationPane> calibrationPane;
    juce::Component::SafePointer<CPKModalBasePane> calibrationCover;
    juce::Image backgroundImage, assignButtonImage, ledRedImage, ledGreenImage;
    std::vector<int> expPedalItemIds;
    std::vector<juce::String> expPedalItemTexts;
    std::vector<bool> expPedalItemStartsGroup;
    CPKWindowDrag windowDrag;
    std::array<std::atomic<int>, 2> ledFlashTicks {};
    std::array<std::atomic<bool>, 2> ledRed {};
    std::array<bool, 2> ledShowsRed {};
    // The targets refresh last saw, for the notices and the tick (which must not lock or allocate).
    std::array<std::atomic<int>, 2> shownTargets {};
    std::atomic<int> shownMode { 1 };
    void updatePedalPosition();

    std::unique_ptr<CPKLabel> textFootSW1Target, menuFootSW1Target, textFootSW2Target, menuFootSW2Target;
    std::unique_ptr<CPKLabel> textExpPedalTarget, menuExpPedalTarget;
    std::unique_ptr<CPKLabel> textFootSW2Factor, textFootSW1Factor, menuFootSW2Factor, menuFootSW1Factor;
    std::unique_ptr<CPKKnob> expressionPedal, knobExpPedalMin, knobExpPedalMax;
    std::unique_ptr<CPKTextButton> ledFootSW1, ledFootSW2, buttonClose, buttonFootSW1, buttonFootSW2;
    std::unique_ptr<CPKExpPedalMeter> meter;
    std::unique_ptr<CPKTextButton> buttonCalib, buttonAssignProgUpDown, buttonAssignParameter;
    std::unique_ptr<CPKLabel> labelAssignProgUpDown, labelAssignParameter;
};
