#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/side/CPKSideHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKEffectManager;
class CPKKnob;
class CPKLabel;
class CPKTextButton;
class CPKMetronomeBeatSelector;
class CPKMetronomeRhythmSelector;
class CPKMetronomeSoundSelector;

// The metronome of the side column: on/off, tempo field with up and down buttons, volume knob,
// rhythm, beat and sound selectors. Every value is the metronome unit's (engine kind 3); changes
// made elsewhere arrive as notices and are read back at the next GUI tick.
class CPKMetronomePane : public juce::Component,
                         public CPKGuiManagerListener,
                         public CPKEffectListener,
                         public juce::Label::Listener,
                         public juce::Button::Listener,
                         public juce::Slider::Listener
{
public:
    CPKMetronomePane();
    ~CPKMetronomePane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void labelTextChanged (juce::Label* label) override;

    // [any] Only record a read-back for the next tick.
    void metronomeSettingsChanged (CPKEffectManager*) override { requests.request (1); }
    void parameterChanged (CPKEffectManager*, int kind, int paramIndex, int, double, double) override
    {
        if (kind == 3 && paramIndex == 4)
            requests.request (1);
    }
    void knobModeChanged (CPKGuiManager*) override { requests.request (1); }
    // [message] Carries out the read-back requested since the last tick.
    void guiTick (CPKGuiManager*) override;

    // [message] Every control from the metronome unit, without telling their listeners.
    void updateFromEngine();
    // The tempo a typed text sets: JUCE's float reading, held within min..max (no number: min).
    static double tempoFromText (const juce::String& text, double minimum, double maximum);

    CPKTextButton& getOnOffButton() const { return *onOffButton; }
    CPKTextButton& getTempoUpButton() const { return *tempoUp; }
    CPKTextButton& getTempoDownButton() const { return *tempoDown; }
    CPKLabel& getTempoField() const { return *tempoField; }
    CPKKnob& getVolumeKnob() const { return *volumeKnob; }
    CPKMetronomeRhythmSelector& getRhythmSelector() const { return *rhythmSelector; }
    CPKMetronomeBeatSelector& getBeatSelector() const { return *beatSelector; }
    CPKMetronomeSoundSelector& getSoundSelector() const { return *soundSelector; }
    int pendingRequests() const noexcept { return requests.peek(); }

private:
    void setupSkinAndHints();
    juce::String valueText (int parameter) const;
    void stepTempo (int delta, CPKTextButton& clicked);

    CPKGuiManager* guiManager;
    CPKEffectManager* effectManager;
    CPKSide::DeferredRequests requests;
    std::unique_ptr<CPKLabel> labelTempo, labelVolume, labelBeats, labelMetronome;
    std::unique_ptr<CPKTextButton> onOffButton;
    std::unique_ptr<CPKLabel> labelRhythm;
    std::unique_ptr<CPKMetronomeRhythmSelector> rhythmSelector;
    std::unique_ptr<CPKMetronomeBeatSelector> beatSelector;
    std::unique_ptr<CPKTextButton> tempoUp, tempoDown;
    std::unique_ptr<CPKKnob> volumeKnob;
    std::unique_ptr<CPKLabel> tempoField;
    std::unique_ptr<CPKMetronomeSoundSelector> soundSelector;
    juce::Image* backImage = nullptr;
};
