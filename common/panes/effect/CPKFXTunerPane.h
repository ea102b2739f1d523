/*
 * Declares the tuner panel, which listens to the GUI manager, the effect engine, the tuner manager
 * and its own label and buttons. State arrives through the listener callbacks and reaches the
 * screen in two ways: the background, letter and sharp sign are painted, while the meter and
 * controls are child components that refresh() and updateMeter() adjust. The managers are held as
 * plain pointers that may be null, and the pane owns its children.
 */
#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/engine/CPKTunerManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/effect/CPKFXPaneSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Declarations are enough here, but the unique_ptr members need the complete types to delete their
// objects, so the destructor must stay in the .cpp file.
class CPKEffectManager;
class CPKGeneralImageComponent;
class CPKImageManager;
class CPKLabel;
class CPKTextButton;

// The Tuner module's panel in the effect rack: the note as a large letter, an LED meter of 21 groups
// from -50 to +50 cents that light, dim and fade with the tuner manager's needle, the calibration
// read-out with its up and down buttons, and the Tuner's bypass and mute buttons.
class CPKFXTunerPane : public juce::Component,
                       public juce::Label::Listener,
                       public CPKGuiManagerListener,
                       public CPKEffectListener,
                       public CPKTunerManagerListener,
                       public juce::Button::Listener
{
public:
    // One step of the meter: an LED with a mark above and a mark below it, lit together.
    struct MeterGroup
    {
        const char* led;
        int ledX, ledY, upperX, upperY, lowerX, lowerY;
        // Bands in cents with inclusive limits. Inside the half band the group is lit, and inside
        // the full band as well it is fully opaque.
        float fullFrom, fullTo, halfFrom, halfTo;
    };
    static constexpr int numGroups = 21;
    // Three pictures for each of the 21 groups take indices 0 to 62, so the cover comes next; a
    // change to numGroups must change this too.
    static constexpr int coverIndex = 63;
    static const MeterGroup meterTable[numGroups];
    static constexpr juce::uint32 calibrationColour = 0xFFFE000C;

    CPKFXTunerPane();
    ~CPKFXTunerPane() override;

    // [message]
    void refresh();
    void updateMeter();
    // The index is group * 3 + part, or coverIndex, and is not checked.
    CPKGeneralImageComponent* getPicture (int index) const { return pictures[(size_t) index].get(); }
    CPKLabel& getCalibrationLabel() const noexcept { return *labelCalibValue; }
    CPKTextButton& getCalibUpButton() const noexcept { return *buttonCalibUp; }
    CPKTextButton& getCalibDownButton() const noexcept { return *buttonCalibDown; }
    CPKTextButton& getBypassButton() const noexcept { return *buttonBypass; }
    CPKTextButton& getMuteButton() const noexcept { return *buttonMute; }
    int getShownNote() const noexcept { return shownNote; }
    const CPKFXPaneMessenger& getMessenger() const noexcept { return messenger; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void labelTextChanged (juce::Label* label) override;
    void deferredUpdate (int value) override;
    void moduleActivated (CPKEffectManager*, int) override { requestDeferredRefresh(); }
    void moduleBypassed (CPKEffectManager*, int) override { requestDeferredRefresh(); }
    void pitchDetected (CPKTunerManager*) override;
    void noPitch (CPKTunerManager*) override;
    // Only the painted letter and sharp sign depend on the note, so the meter is left alone.
    void noteChanged (CPKTunerManager*, int, int) override { repaint(); }
    void centsChanged (CPKTunerManager*, float, float) override;
    void buttonClicked (juce::Button* button) override;

private:
    void loadPicturesAndHints();
    void requestDeferredRefresh();
    void showCalibrationText (bool onLabel);
    void handleMessage (const juce::Message& m);

    CPKGuiManager* guiManager;
    CPKEffectManager* engine;
    CPKTunerManager* tunerManager;
    CPKImageManager* imageManager;
    std::vector<std::unique_ptr<CPKGeneralImageComponent>> pictures;
    juce::Image* backgroundImage = nullptr;
    juce::Image* noteLetterImage = nullptr;
    juce::Image* sharpImage = nullptr;
    // The note at the last paint, or -1 before the first paint and without a tuner manager.
    int shownNote = -1;
    std::unique_ptr<CPKLabel> labelCalibValue;
    std::unique_ptr<CPKTextButton> buttonCalibUp, buttonCalibDown, buttonBypass, buttonMute;
    // Declared last and therefore destroyed before the other members; its callback captures this
    // pane.
    CPKFXPaneMessenger messenger;
};
