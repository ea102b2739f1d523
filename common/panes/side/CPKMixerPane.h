#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/side/CPKSideHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class AudioEffectX;
class CPKEffectManager;
class CPKKnob;
class CPKLabel;
class CPKPanKnob;
class CPKPreferences;
class CPKSlider;
class CPKTextButton;

// The mixer of the side column: level faders, on/off and record switches and peak lights for the
// guitar, the microphone and the music, with the guitar pan, the microphone echo and the music
// loudness. Every value lives in the engine's five-channel mixer (kind 8), echo (5) and loudness
// (6) units; the pane reads them back on every layout, click and deferred update.
class CPKMixerPane : public juce::Component,
                     public CPKGuiManagerListener,
                     public CPKEffectListener,
                     public juce::Slider::Listener,
                     public juce::Button::Listener
{
public:
    // Bits of the deferred requests.
    static constexpr int readBackRequest = 1;
    static constexpr int interlockRequest = 2;

    CPKMixerPane();
    ~CPKMixerPane() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    // [message] Six meter readings and three light updates, no allocation.
    void guiTick (CPKGuiManager*) override;
    // [any] These only record a request for the next tick.
    void knobModeChanged (CPKGuiManager*) override { requests.request (readBackRequest); }
    void sieveProgramChanged (CPKEffectManager*) override { requests.request (interlockRequest); }
    void sieveParameter4Changed (CPKEffectManager*, double) override { requests.request (interlockRequest); }
    void sieveParameter2Changed (CPKEffectManager*, double) override { requests.request (interlockRequest); }

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    // [message] Every control from the engine, without telling the controls' listeners.
    void updateFromEngine();
    // [message] Runs the requests recorded since the last tick: the interlock (when on) first.
    void runDeferredRequests();
    // The shelf mapping of the beam direction (-2..2) and type onto a pan position 0..1.
    static float directionToPanPosition (double direction, int beamType);
    // The PAN value 0..127 for a direction and beam type.
    static int panForDirection (double direction, int beamType);
    // [message] Moves the guitar pan after the Sieve unit's direction and beam type, when the
    // preference is on.
    void applyPanInterlock();
    bool isInterlockOn() const;
    int pendingRequests() const noexcept { return requests.peek(); }

    // Children by channel (0 guitar, 1 microphone, 2 music).
    CPKSlider& getLevelSlider (int channel) const { return *levelSliders[(size_t) channel]; }
    CPKKnob& getPeakLight (int channel) const { return *peakLights[(size_t) channel]; }
    CPKTextButton& getMuteButton (int channel) const { return *muteButtons[(size_t) channel]; }
    CPKTextButton& getRecButton (int channel) const { return *recButtons[(size_t) channel]; }
    CPKPanKnob& getPanKnob() const { return *panKnob; }
    CPKKnob& getEchoKnob() const { return *echoKnob; }
    CPKKnob& getLoudnessKnob() const { return *loudnessKnob; }

private:
    void setupSkinAndHints();
    void setValueText (juce::Component& control, int kind, int parameter);

    CPKPreferences* preferences;
    CPKGuiManager* guiManager;
    CPKEffectManager* effectManager;
    AudioEffectX* mixerUnit = nullptr;
    CPKSide::DeferredRequests requests;

    std::unique_ptr<CPKLabel> labelPan, labelMixer, labelEcho, labelLoudness;
    std::array<std::unique_ptr<CPKSlider>, 3> levelSliders;
    std::unique_ptr<CPKPanKnob> panKnob;
    std::unique_ptr<CPKKnob> loudnessKnob, echoKnob;
    std::array<std::unique_ptr<CPKTextButton>, 3> muteButtons, recButtons;
    std::array<std::unique_ptr<CPKKnob>, 3> peakLights;
    juce::Image* backImage = nullptr;
    juce::Image* separatorImage = nullptr;
};
