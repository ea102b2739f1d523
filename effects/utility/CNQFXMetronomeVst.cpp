#include "effects/utility/CNQFXMetronomeVst.h"

#include "platform/vst/VstStrings.h"
#include "resources/EmbeddedResources.h"

#include <cstdio>

namespace
{
// A unit without installed voices plays these zero samples, i.e. silence.
const short kSilentVoice[16] = {};

struct RhythmRow
{
    VstInt32 stepsPerBeat;
    VstInt32 pattern[4]; // 0 sounds, 1 silent step, −1 no such step
};
constexpr RhythmRow kRhythms[CNQFXMetronomeVst::kNumRhythms] = {
    { 1, { 0, -1, -1, -1 } }, { 2, { 0, 0, -1, -1 } }, { 3, { 0, 0, 0, -1 } },
    { 3, { 0, 1, 0, -1 } },   { 4, { 0, 0, 0, 0 } },   { 4, { 0, 1, 1, 0 } },
};

VstInt32 clampVoice (VstInt32 v) noexcept
{
    return v < 0 ? 0 : (v >= CNQFXMetronomeVst::kNumVoices ? CNQFXMetronomeVst::kNumVoices - 1 : v);
}
} // namespace

const ParameterRecord CNQFXMetronomeVst::kParameters[kNumParameters] = {
    { kParameterPlain, "TEMPO", "", 380, 0.1f, 20.0f, 400.0f, 120.0f, 0, 0, 0 },
    { kParameterPlain, "BEAT", "", 10, 1.0f, 0.0f, 9.0f, 4.0f, 0, 0, 0 },
    { kParameterPlain, "RHYTHM", "", 6, 1.0f, 0.0f, 5.0f, 0.0f, 0, 0, 0 },
    { kParameterPlain, "OUTPUT LEVEL", "", 101, 0.1f, 0.0f, 10.0f, 10.0f, 0, 0, 0 },
    { kParameterPlain, "START SWITCH", "", 2, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0 },
    { kParameterPlain, "Accent Inst.", "", 8, 1.0f, 0.0f, 7.0f, 0.0f, 0, 0, 0 },
    { kParameterPlain, "Rhythm 1st Inst.", "", 8, 1.0f, 0.0f, 7.0f, 1.0f, 0, 0, 0 },
    { kParameterPlain, "Rhythm 2nd Inst.", "", 8, 1.0f, 0.0f, 7.0f, 1.0f, 0, 0, 0 },
    { kParameterPlain, "Rhythm 3rd Inst.", "", 8, 1.0f, 0.0f, 7.0f, 1.0f, 0, 0, 0 },
    { kParameterPlain, "Rhythm 4th Inst.", "", 8, 1.0f, 0.0f, 7.0f, 1.0f, 0, 0, 0 },
    { kParameterPlain, "Accent Level", "", 101, 0.1f, 0.0f, 10.0f, 10.0f, 0, 0, 0 },
    { kParameterPlain, "Rhythm 1st Level", "", 101, 0.1f, 0.0f, 10.0f, 10.0f, 0, 0, 0 },
    { kParameterPlain, "Rhythm 2nd Level", "", 101, 0.1f, 0.0f, 10.0f, 10.0f, 0, 0, 0 },
    { kParameterPlain, "Rhythm 3rd Level", "", 101, 0.1f, 0.0f, 10.0f, 10.0f, 0, 0, 0 },
    { kParameterPlain, "Rhythm 4th Level", "", 101, 0.1f, 0.0f, 10.0f, 10.0f, 0, 0, 0 },
};

const char* const CNQFXMetronomeVst::kVoiceResourceNames[kNumVoices] = {
    "Click_acc", "Click_normal", "SideStick_acc", "SideStick_normal",
    "Cowbell_acc", "Cowbell_normal", "HiHat_acc", "HiHat_normal",
};

const char* const CNQFXMetronomeVst::kInstrumentTexts[kNumVoices] = {
    "CLICK ACC     ", "CLICK         ", "SIDE STICK ACC", "SIDE STICK    ",
    "COWBELL ACC   ", "COWBELL       ", "HI-HAT ACC    ", "HI-HAT        ",
};

const char* const CNQFXMetronomeVst::kRhythmTexts[kNumRhythms] = {
    "1/4", "1/8", "1/8T", "1/8T MidBeatOmitted", "1/16", "1/16 MidBeatsOmitted",
};

CNQFXMetronomeVst::CNQFXMetronomeVst (audioMasterCallback audioMaster) : CNQFXVst (audioMaster)
{
    for (int v = 0; v < 6; ++v)
        voices[v] = { kSilentVoice, 16 };
    setNumInputs (0);
    setNumOutputs (1);
    rate = 44100.0f;
    beatsPerBar = rhythmValue = running = -1;
    const float defaults[kNumParameters] = { 100.0f / 380.0f, 4.0f / 9.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                             1.0f / 7.0f, 1.0f / 7.0f, 1.0f / 7.0f, 1.0f / 7.0f,
                                             1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    for (VstInt32 i = 0; i < kNumParameters; ++i)
        setParameterImpl (i, defaults[i], 0);
}

void CNQFXMetronomeVst::processVariantImpl (float** in, float** out, VstInt32 frames) noexcept
{
    processReplacing (in, out, frames);
}

void CNQFXMetronomeVst::processBlock (float**, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || out == nullptr || out[0] == nullptr)
        return;
    float* dst = out[0];
    const float stepLength = rate * stepLengthFactor;
    for (VstInt32 i = 0; i < frames; ++i)
    {
        if (running == 0)
        {
            dst[i] = 0.0f;
            continue;
        }
        if (trigger != 0)
        {
            if (stepIndex == 0 && beatsPerBar != 0 && beatIndex == 0)
            {
                current = accent.samples;
                if (current != nullptr)
                {
                    framesRemaining = accent.frames;
                    currentGain = accent.gain;
                    finished = 0;
                }
            }
            else if (stepIndex >= 0 && stepIndex < 4 && pattern[stepIndex] == 0 && rhythm[stepIndex].samples != nullptr)
            {
                current = rhythm[stepIndex].samples;
                framesRemaining = rhythm[stepIndex].frames;
                currentGain = rhythm[stepIndex].gain;
                finished = 0;
            }
            trigger = 0;
        }
        if (current != nullptr && finished == 0 && framesRemaining > 0)
        {
            dst[i] = static_cast<float> (*current) * currentGain * outputGain;
            ++current;
            if (--framesRemaining <= 0)
                finished = 1;
        }
        else
            dst[i] = 0.0f;

        const float s = phase + tempo;
        if (s >= stepLength)
        {
            phase = s - stepLength;
            if (++stepIndex >= stepsPerBeat)
            {
                stepIndex = 0;
                if (++beatIndex >= beatsPerBar)
                    beatIndex = 0;
            }
            trigger = 1;
        }
        else
            phase = s;
    }
}

void CNQFXMetronomeVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    const auto& r = kParameters[index];
    setParameterImpl (index, static_cast<float> (normalizeInRange (value, r.min, r.max)), 0);
}

void CNQFXMetronomeVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index < 0 || index >= kNumParameters || out == nullptr)
        return;
    const auto& r = kParameters[index];
    *out = static_cast<float> (denormalizeInRange (getParameterImpl (index), r.min, r.max));
}

void CNQFXMetronomeVst::getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept
{
    answerParameterInfo (kParameters, kNumParameters, index, field, out, kFieldDefault);
}

void CNQFXMetronomeVst::getCount (VstInt32 which, VstInt32* out) noexcept
{
    if (out == nullptr)
        return;
    if (which == kCountProgramParameters)
        *out = kNumProgramParameters;
    else if (which == kCountAllParameters)
        *out = kNumParameters;
}

void CNQFXMetronomeVst::getValueText (VstInt32 index, char* out) noexcept
{
    if (out == nullptr)
        return;
    out[0] = 0;
    switch (index)
    {
        case kTempo:
            float2string (tempo, out, 5);
            break;
        case kBeat:
            std::snprintf (out, kValueTextBytes, "%d", beatsPerBar);
            break;
        case kRhythm:
            if (rhythmValue >= 0 && rhythmValue < kNumRhythms)
                copyStringBounded (out, kValueTextBytes, kRhythmTexts[rhythmValue]);
            break;
        case kOutputLevel:
        case kAccentLevel:
        case kRhythm1Level:
        case kRhythm2Level:
        case kRhythm3Level:
        case kRhythm4Level:
            float2string (10.0f * normalized[index], out, 4);
            break;
        case kStartSwitch:
            copyStringBounded (out, kValueTextBytes, running == 1 ? "ON" : "OFF");
            break;
        case kAccentInst:
        case kRhythm1Inst:
        case kRhythm2Inst:
        case kRhythm3Inst:
        case kRhythm4Inst:
            copyStringBounded (out, kValueTextBytes, kInstrumentTexts[clampVoice (slotFor (index).instrument)]);
            break;
        default:
            break;
    }
}

void CNQFXMetronomeVst::getMeterValue (VstInt32 index, float* out) noexcept
{
    if (out == nullptr)
        return;
    if (index == 0)
        *out = phase / (rate * stepLengthFactor);
    else if (index == 2)
        *out = static_cast<float> (stepIndex) / static_cast<float> (stepsPerBeat);
    else
        *out = 0.0f;
}

void CNQFXMetronomeVst::setParameterImpl (VstInt32 index, float t, VstInt32) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    // Stored settings may be out of range; every table below is indexed from t.
    t = clampToRange (t, 0.0f, 1.0f);
    normalized[index] = t;
    switch (index)
    {
        case kTempo:
            tempo = t * 380.0f + 20.0f;
            break;
        case kBeat:
        {
            const auto b = static_cast<VstInt32> (t * 9.0f);
            if (b != beatsPerBar)
            {
                beatsPerBar = b;
                restartBar();
            }
            break;
        }
        case kRhythm:
        {
            const auto r = static_cast<VstInt32> (t * 5.0f);
            if (r != rhythmValue)
            {
                rhythmValue = r;
                if (r >= 0 && r < kNumRhythms)
                {
                    stepsPerBeat = kRhythms[r].stepsPerBeat;
                    for (int k = 0; k < 4; ++k)
                        pattern[k] = kRhythms[r].pattern[k];
                }
                stepLengthFactor = 60.0f / static_cast<float> (stepsPerBeat);
                restartBar();
            }
            break;
        }
        case kOutputLevel:
            outputGain = t * t / 32768.0f;
            break;
        case kStartSwitch:
        {
            const VstInt32 on = t >= 0.5f ? 1 : 0;
            if (on != running)
                restartBar();
            running = on;
            break;
        }
        case kAccentInst:
        case kRhythm1Inst:
        case kRhythm2Inst:
        case kRhythm3Inst:
        case kRhythm4Inst:
        {
            Slot& slot = slotFor (index);
            slot.instrument = clampVoice (static_cast<VstInt32> (denormalizeInRange (t, 0.0f, 7.0f)));
            refreshSlot (slot);
            break;
        }
        default: // the five levels
            slotFor (index).gain = t * t;
            break;
    }
}

float CNQFXMetronomeVst::getParameterImpl (VstInt32 index) noexcept
{
    return index >= 0 && index < kNumParameters ? normalized[index] : 0.0f;
}

void CNQFXMetronomeVst::getParameterLabelImpl (VstInt32, char* label) noexcept
{
    answerText (label, kUnitBytes, "");
}

void CNQFXMetronomeVst::getParameterNameImpl (VstInt32 index, char* name) noexcept
{
    if (index == kAccentInst)
        answerText (name, kNameBytes, "Accent Inst.    ");
    else if (index == kAccentLevel)
        answerText (name, kNameBytes, "Accent Level    ");
    else
        answerText (name, kNameBytes, index >= 0 && index < kNumParameters ? kParameters[index].name : "");
}

void CNQFXMetronomeVst::sampleRateChanged (float newRate) noexcept
{
    if (newRate > 0.0f)
        rate = newRate;
}

void CNQFXMetronomeVst::setVoiceSample (VstInt32 voice, const short* samples, VstInt32 frames) noexcept
{
    if (voice < 0 || voice >= kNumVoices)
        return;
    voices[voice] = { samples, samples != nullptr && frames > 0 ? frames : 0 };
    refreshSlot (accent);
    for (auto& slot : rhythm)
        refreshSlot (slot);
}

int CNQFXMetronomeVst::loadEmbeddedVoices() noexcept
{
    int installed = 0;
    for (VstInt32 v = 0; v < kNumVoices; ++v)
    {
        const auto found = plektra::resources::find (kVoiceResourceNames[v], "pcm");
        const auto frames = static_cast<VstInt32> (found.bytes.size() / 2);
        if (frames <= 0)
            continue;
        // Embedded data is 16-byte aligned, little-endian 16-bit, and lives as long as the program.
        setVoiceSample (v, reinterpret_cast<const short*> (found.bytes.data()), frames);
        ++installed;
    }
    return installed;
}

void CNQFXMetronomeVst::restartBar() noexcept
{
    trigger = 1;
    phase = 0.0f;
    beatIndex = 0;
    stepIndex = 0;
}

void CNQFXMetronomeVst::refreshSlot (Slot& slot) noexcept
{
    const Voice& v = voices[clampVoice (slot.instrument)];
    slot.samples = v.samples;
    slot.frames = v.frames;
}

CNQFXMetronomeVst::Slot& CNQFXMetronomeVst::slotFor (VstInt32 index) noexcept
{
    switch (index)
    {
        case kRhythm1Inst: case kRhythm1Level: return rhythm[0];
        case kRhythm2Inst: case kRhythm2Level: return rhythm[1];
        case kRhythm3Inst: case kRhythm3Level: return rhythm[2];
        case kRhythm4Inst: case kRhythm4Level: return rhythm[3];
        default: return accent;
    }
}
