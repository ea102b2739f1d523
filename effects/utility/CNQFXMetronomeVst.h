#pragma once

#include "effects/framework/CNQFXRecordUnitVst.h"

#include <atomic>
#include <cstdint>

// The click track: sampled clicks (eight voices) on a grid of beats and sub-beat steps. The first
// step of a bar may use its own accent voice; the other steps use four rhythm slots. Voices are 16-bit
// mono samples owned by whoever installs them, played at one sample per output frame.
//
// Threads: settings and voices are designed on the engine's threads into the design copy of the
// unit's state and reach the block routine whole at the start of its next block; a setting that
// restarts the bar travels as a counter, so the bar restarts on the audio thread. The play
// position belongs to the audio thread; its meters are atomics.
class CNQFXMetronomeVst : public CNQFXRecordUnitVst
{
public:
    enum Parameter : VstInt32
    {
        kTempo = 0,
        kBeat,
        kRhythm,
        kOutputLevel,
        kStartSwitch,
        kAccentInst,
        kRhythm1Inst, kRhythm2Inst, kRhythm3Inst, kRhythm4Inst,
        kAccentLevel,
        kRhythm1Level, kRhythm2Level, kRhythm3Level, kRhythm4Level,
        kNumParameters
    };
    static const ParameterRecord kParameters[kNumParameters];
    static constexpr VstInt32 kNumVoices = 8;
    static constexpr VstInt32 kNumRhythms = 6;
    static constexpr VstInt32 kNumProgramParameters = 5;
    // Resource names of the voices, in voice order (type "pcm").
    static const char* const kVoiceResourceNames[kNumVoices];
    static const char* const kInstrumentTexts[kNumVoices];
    static const char* const kRhythmTexts[kNumRhythms];

    explicit CNQFXMetronomeVst (audioMasterCallback audioMaster);
    ~CNQFXMetronomeVst() override = default;

    void processVariantImpl (float** in, float** out, VstInt32 frames) noexcept override;
    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void getMeterValue (VstInt32 index, float* out) noexcept override;
    void setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getParameterLabelImpl (VstInt32 index, char* label) noexcept override;
    void getParameterNameImpl (VstInt32 index, char* name) noexcept override;
    void sampleRateChanged (float rate) noexcept override;

    // [message] Installs a voice (the samples are not copied and must outlive the unit); a voice
    // outside 0..7 is ignored. Slots using the voice pick it up at once.
    void setVoiceSample (VstInt32 voice, const short* samples, VstInt32 frames) noexcept;
    // [message] Installs every voice found among the embedded "pcm" resources; returns how many.
    int loadEmbeddedVoices() noexcept;

    // What the block routine runs on: the designed half travels with every change, the play position
    // behind it stays with the audio thread.
    struct SlotVoice
    {
        const short* samples;
        VstInt32 frames;
        float gain;
    };
    struct MetronomeState
    {
        SlotVoice accent;
        SlotVoice rhythm[4];
        float rate;
        float tempo;
        float outputGain;
        float stepLengthFactor;
        VstInt32 beatsPerBar;
        VstInt32 running;
        VstInt32 stepsPerBeat;
        VstInt32 pattern[4];
        std::uint32_t restarts; // raised by every change that restarts the bar
        // [audio] only from here on.
        const short* current;
        float phase;
        float currentGain;
        VstInt32 trigger;
        VstInt32 beatIndex;
        VstInt32 stepIndex;
        VstInt32 framesRemaining;
        VstInt32 finished;
        std::uint32_t restartsSeen;
    };

private:
    struct Voice
    {
        const short* samples = nullptr;
        VstInt32 frames = 0;
    };

    void restartBar() noexcept;
    void refreshSlot (VstInt32 slot) noexcept;
    static VstInt32 slotFor (VstInt32 index) noexcept; // 0 the accent, 1..4 the rhythm slots
    SlotVoice& designSlot (VstInt32 slot) noexcept { return slot == 0 ? design->accent : design->rhythm[slot - 1]; }

    // [writer] Kept under the writer lock; only what the block routine needs travels in the state.
    MetronomeState* design = nullptr;
    Voice voices[kNumVoices];
    VstInt32 instruments[5] = {};
    float normalized[kNumParameters] = {};
    VstInt32 rhythmValue = -1;
    std::atomic<float> meterPhase { 0.0f }, meterStep { 0.0f };
};
