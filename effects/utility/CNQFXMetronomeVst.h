#pragma once

#include "effects/framework/CNQFXVst.h"

// The click track: sampled clicks (eight voices) on a grid of beats and sub-beat steps. The first
// step of a bar may use its own accent voice; the other steps use four rhythm slots. Voices are 16-bit
// mono samples owned by whoever installs them, played at one sample per output frame.
class CNQFXMetronomeVst : public CNQFXVst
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
    void getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept override;
    void getCount (VstInt32 which, VstInt32* out) noexcept override;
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

private:
    struct Slot
    {
        VstInt32 instrument = 0;
        const short* samples = nullptr;
        VstInt32 frames = 0;
        float gain = 1.0f;
    };
    struct Voice
    {
        const short* samples = nullptr;
        VstInt32 frames = 0;
    };

    void restartBar() noexcept;
    void refreshSlot (Slot& slot) noexcept;
    Slot& slotFor (VstInt32 index) noexcept;

    Voice voices[kNumVoices];
    Slot accent;
    Slot rhythm[4];
    float normalized[kNumParameters] = {};
    float rate = 44100.0f;
    float tempo = 120.0f;
    VstInt32 beatsPerBar = -1;
    VstInt32 rhythmValue = -1;
    float outputGain = 0.0f;
    VstInt32 running = -1;
    VstInt32 stepsPerBeat = 1;
    VstInt32 pattern[4] = { 0, -1, -1, -1 };
    float stepLengthFactor = 60.0f;
    float phase = 0.0f;
    VstInt32 trigger = 0;
    VstInt32 beatIndex = 0;
    VstInt32 stepIndex = 0;
    const short* current = nullptr;
    VstInt32 framesRemaining = 0;
    VstInt32 finished = 1;
    float currentGain = 0.0f;
};
