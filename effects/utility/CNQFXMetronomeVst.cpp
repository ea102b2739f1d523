/*
 * Plays sampled clicks in time on one output, with an accent at the start of the bar and up to
 * four steps per beat. Setters write tempo, pattern, gains and sample pointers into design;
 * processBlock runs its position through the bar on the live state. Changes to beat, rhythm or the
 * start switch do not touch that position but raise a counter, which the audio thread answers by
 * going back to the first step. Samples enter through setVoiceSample and are handed to the five
 * slots by refreshSlot.
 */
#include "effects/utility/CNQFXMetronomeVst.h"

#include "platform/vst/VstStrings.h"
#include "resources/EmbeddedResources.h"

#include <cstddef>
#include <cstdio>

namespace
{
// A unit without installed voices plays these zero samples, i.e. silence.
const short kSilentVoice[16] = {};

struct RhythmRow
{
    // Steps marked silent still count here, as they take up time without starting a voice.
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

// Rows follow the Parameter enum. The constructor lists the same defaults as 0..1 values, so a
// changed default has to be changed in both places.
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

CNQFXMetronomeVst::CNQFXMetronomeVst (audioMasterCallback audioMaster) : CNQFXRecordUnitVst (audioMaster, kParameters, kNumParameters, kNumProgramParameters, nullptr, kFieldDefault)
{
    for (int v = 0; v < 6; ++v)
        voices[v] = { kSilentVoice, 16 };
    setNumInputs (0);
    setNumOutputs (1);
    design = createUnitDspBlock<MetronomeState> (offsetof (MetronomeState, current));
    design->rate = 44100.0f;
    design->stepsPerBeat = 1;
    design->pattern[0] = 0;
    design->pattern[1] = design->pattern[2] = design->pattern[3] = -1;
    design->stepLengthFactor = 60.0f;
    // -1 is a value no setting can produce, so the first calls for beat, rhythm and start switch
    // count as changes and fill in their fields.
    design->beatsPerBar = design->running = -1;
    rhythmValue = -1;
    for (VstInt32 slot = 0; slot < 5; ++slot)
        designSlot (slot).gain = 1.0f;
    // Normalised forms of the table's defaults: tempo 120 is (120 - 20) / 380, beat 4 is 4/9 and
    // voice 1 is 1/7.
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
    MetronomeState& m = *liveState<MetronomeState>();
    // Comparing counters lets the setters ask for a restart without writing phase or indices,
    // which the audio thread advances. Several changes between blocks lead to one restart.
    if (m.restartsSeen != m.restarts)
    {
        // A setting changed since the last block restarts the bar from its first step.
        m.restartsSeen = m.restarts;
        // The trigger makes the first step sound on the first frame of this block instead of one
        // step later.
        m.trigger = 1;
        m.phase = 0.0f;
        m.beatIndex = 0;
        m.stepIndex = 0;
    }
    float* dst = out[0];
    // The phase gains tempo once per frame, so a step lasts stepLength / tempo frames. At 44100
    // Hz, 120 beats per minute and one step per beat, 2646000 / 120 is 22050 frames, half a
    // second. Tempo can thus change between blocks without rescaling the phase.
    const float stepLength = m.rate * m.stepLengthFactor;
    const float tempo = m.tempo;
    const float outputGain = m.outputGain;
    for (VstInt32 i = 0; i < frames; ++i)
    {
        // While stopped the position stands still and a voice in progress is cut off at once.
        if (m.running == 0)
        {
            dst[i] = 0.0f;
            continue;
        }
        if (m.trigger != 0)
        {
            // The accent takes the place of the first rhythm voice on the first beat. With a beat
            // setting of 0 this test fails on every step, so the bar has no accent. An accent slot
            // without samples sets current to null, which also ends the voice before it.
            if (m.stepIndex == 0 && m.beatsPerBar != 0 && m.beatIndex == 0)
            {
                m.current = m.accent.samples;
                if (m.current != nullptr)
                {
                    m.framesRemaining = m.accent.frames;
                    m.currentGain = m.accent.gain;
                    m.finished = 0;
                }
            }
            else if (m.stepIndex >= 0 && m.stepIndex < 4 && m.pattern[m.stepIndex] == 0
                     && m.rhythm[m.stepIndex].samples != nullptr)
            {
                m.current = m.rhythm[m.stepIndex].samples;
                m.framesRemaining = m.rhythm[m.stepIndex].frames;
                m.currentGain = m.rhythm[m.stepIndex].gain;
                m.finished = 0;
            }
            // Cleared even if no voice started. On a silent step the previous voice keeps ringing,
            // because current and framesRemaining are untouched.
            m.trigger = 0;
        }
        if (m.current != nullptr && m.finished == 0 && m.framesRemaining > 0)
        {
            // Samples are 16-bit integers; the scaling by 1/32768 is already part of outputGain.
            dst[i] = static_cast<float> (*m.current) * m.currentGain * outputGain;
            ++m.current;
            if (--m.framesRemaining <= 0)
                m.finished = 1;
        }
        else
            dst[i] = 0.0f;

        const float s = m.phase + tempo;
        if (s >= stepLength)
        {
            // The overshoot is carried into the next step, so steps that are not a whole number of
            // frames long do not drift.
            m.phase = s - stepLength;
            if (++m.stepIndex >= m.stepsPerBeat)
            {
                m.stepIndex = 0;
                // With beatsPerBar at 0 the index returns to 0 after every beat, so it cannot run
                // away.
                if (++m.beatIndex >= m.beatsPerBar)
                    m.beatIndex = 0;
            }
            m.trigger = 1;
        }
        else
            m.phase = s;
    }
    // Published once per block for getMeterValue. Relaxed order is enough to read each number
    // whole, but the two may come from different blocks.
    meterPhase.store (m.phase / stepLength, std::memory_order_relaxed);
    meterStep.store (static_cast<float> (m.stepIndex) / static_cast<float> (m.stepsPerBeat), std::memory_order_relaxed);
}

void CNQFXMetronomeVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    const auto& r = kParameters[index];
    // Range checking is left to setParameterImpl, which clamps the normalised value.
    setParameterImpl (index, static_cast<float> (normalizeInRange (value, r.min, r.max)), 0);
}

void CNQFXMetronomeVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index < 0 || index >= kNumParameters || out == nullptr)
        return;
    const auto& r = kParameters[index];
    *out = static_cast<float> (denormalizeInRange (getParameterImpl (index), r.min, r.max));
}

void CNQFXMetronomeVst::getValueText (VstInt32 index, char* out) noexcept
{
    if (out == nullptr)
        return;
    out[0] = 0;
    // Tempo, beat and switch are read from design, so the text shows the value in effect after
    // truncation or thresholding rather than the raw 0..1 setting.
    switch (index)
    {
        case kTempo:
            float2string (design->tempo, out, 5);
            break;
        case kBeat:
            std::snprintf (out, kValueTextBytes, "%d", design->beatsPerBar);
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
            copyStringBounded (out, kValueTextBytes, design->running == 1 ? "ON" : "OFF");
            break;
        case kAccentInst:
        case kRhythm1Inst:
        case kRhythm2Inst:
        case kRhythm3Inst:
        case kRhythm4Inst:
            copyStringBounded (out, kValueTextBytes, kInstrumentTexts[clampVoice (instruments[slotFor (index)])]);
            break;
        default:
            break;
    }
}

void CNQFXMetronomeVst::getMeterValue (VstInt32 index, float* out) noexcept
{
    if (out == nullptr)
        return;
    // Index 0 is the position within the current step and index 2 the step's place within the
    // beat; any other index reads as 0.
    if (index == 0)
        *out = meterPhase.load (std::memory_order_relaxed);
    else if (index == 2)
        *out = meterStep.load (std::memory_order_relaxed);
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
            design->tempo = t * 380.0f + 20.0f;
            break;
        case kBeat:
        {
            // The cast truncates, so t = 0.5 gives 4.5 and thus 4 beats. Only a different whole
            // count restarts the bar; small moves of the control within one count do not interrupt
            // it.
            const auto b = static_cast<VstInt32> (t * 9.0f);
            if (b != design->beatsPerBar)
            {
                design->beatsPerBar = b;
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
                    // The table row is copied whole, so entries left over from a longer pattern
                    // are overwritten with -1.
                    design->stepsPerBeat = kRhythms[r].stepsPerBeat;
                    for (int k = 0; k < 4; ++k)
                        design->pattern[k] = kRhythms[r].pattern[k];
                }
                // Minutes to steps: 60 for quarters, 20 for triplets, 15 for sixteenths. At 44100
                // Hz and tempo 120 a triplet step lasts 7350 frames.
                design->stepLengthFactor = 60.0f / static_cast<float> (design->stepsPerBeat);
                restartBar();
            }
            break;
        }
        case kOutputLevel:
            // The level follows a square law, so a knob at 5.0 (t = 0.5) gives a quarter of full
            // gain, about -12 dB. Dividing by 32768 brings 16-bit samples to the -1..1 range.
            design->outputGain = t * t / 32768.0f;
            break;
        case kStartSwitch:
        {
            const VstInt32 on = t >= 0.5f ? 1 : 0;
            // Compared before running is overwritten, so switching on starts at the first beat,
            // while repeating the present setting leaves the bar alone.
            if (on != design->running)
                restartBar();
            design->running = on;
            break;
        }
        case kAccentInst:
        case kRhythm1Inst:
        case kRhythm2Inst:
        case kRhythm3Inst:
        case kRhythm4Inst:
        {
            const VstInt32 slot = slotFor (index);
            instruments[slot] = clampVoice (static_cast<VstInt32> (denormalizeInRange (t, 0.0f, 7.0f)));
            refreshSlot (slot);
            break;
        }
        default: // the five levels
            // The same square law as the output level, without the sample scaling; the two gains
            // are multiplied in processBlock.
            designSlot (slotFor (index)).gain = t * t;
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
    // A rate of 0 or less is ignored and the previous one stays, since a step length of 0 would
    // make every frame a new step.
    if (newRate > 0.0f)
        design->rate = newRate;
}

void CNQFXMetronomeVst::setVoiceSample (VstInt32 voice, const short* samples, VstInt32 frames) noexcept
{
    if (voice < 0 || voice >= kNumVoices)
        return;
    asWriter (false,
              [&]
              {
                  // Only the pointer and length are kept, so the caller's samples must stay alive
                  // while the voice can be chosen or is still playing. Null samples or a length of
                  // 0 or less are stored as 0 frames.
                  voices[voice] = { samples, samples != nullptr && frames > 0 ? frames : 0 };
                  // Every slot is refreshed because several may use this same voice.
                  for (VstInt32 slot = 0; slot < 5; ++slot)
                      refreshSlot (slot);
              });
}

int CNQFXMetronomeVst::loadEmbeddedVoices() noexcept
{
    int installed = 0;
    for (VstInt32 v = 0; v < kNumVoices; ++v)
    {
        const auto found = plektra::resources::find (kVoiceResourceNames[v], "pcm");
        // Two bytes make one sample, and an odd last byte is dropped. A resource that yields no
        // frames is passed over, so its voice stays as it was and is not counted in the result.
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
    // Only the change of the number matters, as processBlock compares it with the last one it saw.
    ++design->restarts;
}

// Copies the chosen voice's pointer and length into the slot and leaves its gain alone, so a new
// instrument keeps the level set for that slot.
void CNQFXMetronomeVst::refreshSlot (VstInt32 slot) noexcept
{
    const Voice& v = voices[clampVoice (instruments[slot])];
    SlotVoice& target = designSlot (slot);
    target.samples = v.samples;
    target.frames = v.frames;
}

// Maps an instrument or level parameter to its slot, so both settings of a pair reach the same
// one. Slot 0 is the accent and also the answer for any other index, so callers should pass only
// these ten parameters.
VstInt32 CNQFXMetronomeVst::slotFor (VstInt32 index) noexcept
{
    switch (index)
    {
        case kRhythm1Inst: case kRhythm1Level: return 1;
        case kRhythm2Inst: case kRhythm2Level: return 2;
        case kRhythm3Inst: case kRhythm3Level: return 3;
        case kRhythm4Inst: case kRhythm4Level: return 4;
        default: return 0;
    }
}
