#pragma once

#include "common/audio/CPKAudioDeviceListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/pedal/CPKModalCoverGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

class CPKAudioDeviceManager;
class CPKLabel;
class CPKModalBasePane;
class CPKTextButton;

// The four-step wizard that measures the expression pedal's two ends and hands them to the audio
// device manager: 0 before starting, 1 pedal forward (maximum), 2 pedal back (minimum), 3 result.
// Shown on a modal cover over the main pane; while it exists the menu commands are off and the
// floating windows are hidden, and both come back on every way out, its destruction included.
class CPKPedalCalibrationPane : public juce::Component,
                                public CPKGuiManagerListener,
                                public CPKAudioDeviceListener,
                                public juce::Button::Listener
{
public:
    static constexpr int untouchedMinimum = 255, untouchedMaximum = 0;
    // Readings closer than this are refused: the 5-unit insets then always leave a range.
    static constexpr int minimumTravel = 20;
    static constexpr int inset = 5;

    CPKPedalCalibrationPane();
    ~CPKPedalCalibrationPane() override;

    // The cover that holds the pane; the opener sets it. Closing deletes it, and the pane with it.
    void setCover (juce::Component* cover) { coverGuard.setCover (cover); }
    juce::Component* getCover() const noexcept { return coverGuard.getCover(); }

    void setStep (int step);
    int getStep() const noexcept { return step.load(); }
    void showStepTexts();
    // Resumes the floating windows and deletes the cover once the present call has returned.
    void close();

    // Both readings taken and far enough apart for a usable range.
    bool isCalibrationValid() const noexcept;
    static bool isCalibrationValid (int minimumReading, int maximumReading) noexcept;
    int getMinimumReading() const noexcept { return minimumReading.load(); }
    int getMaximumReading() const noexcept { return maximumReading.load(); }

    // What a valid pair of readings stores: the polarity and both ends 5 units inside the travel.
    struct Calibration
    {
        bool polarity = true;
        int min = 0, max = 0;
    };
    static Calibration calibrationFor (int minimumReading, int maximumReading) noexcept;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void deferredUpdate (int value) override;
    // [device thread, under the device manager's lock] Stores the raw reading of steps 1 and 2.
    void expressionPedalChanged (CPKAudioDeviceManager*, int position, int raw) override;
    void buttonClicked (juce::Button* button) override;

    // Where the travel gauge of the later steps' pictures stands: the pedal's travel from the heel
    // at its bottom to the toe at its top; in the result, the readings taken.
    static juce::Rectangle<int> gaugeBounds() noexcept;

    CPKLabel* getNoteLabel() const noexcept { return noteLabel.get(); }
    CPKTextButton* getPrimaryButton() const noexcept { return primaryButton.get(); }
    CPKTextButton* getCloseButton() const noexcept { return closeButton.get(); }
    CPKTextButton* getSecondaryButton() const noexcept { return secondaryButton.get(); }

private:
    void setupSkins();
    void releaseImages();
    void applyCalibration();
    void resetReadings() noexcept;
    // The step picture's caption and gauge, drawn over it in the interface language.
    void paintPictureTexts (juce::Graphics& g, int shownStep);

    CPKGuiManager* guiManager = nullptr;
    CPKAudioDeviceManager* deviceManager = nullptr;
    juce::Image paneSkin, buttonSkin, backdrop;
    std::array<juce::Image, 4> stepPictures;
    std::atomic<int> step { 0 };
    std::atomic<int> minimumReading { untouchedMinimum };
    std::atomic<int> maximumReading { untouchedMaximum };
    std::unique_ptr<CPKLabel> noteLabel;
    std::unique_ptr<CPKTextButton> primaryButton, closeButton, secondaryButton;
    bool floatingWindowsResumed = false;
    CPKModalCoverGuard coverGuard;
};
