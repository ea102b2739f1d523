/*
 * Maps this pedal's knobs and its three voicings onto the shared phaser state; the audio itself is
 * run by the base class. Most knobs set one target or gain there, but TYPE sets several things at
 * once and also overwrites the LFO filter parameter. The order in which TYPE and LfoLpfFc are
 * applied therefore matters: the later one decides the filter.
 */
#include "effects/pedal/CNQFXPdlPhaserSablePhaseVst.h"

#include <cstdio>

const ParameterRecord CNQFXPdlPhaserSablePhaseVst::kParameters[kNumParameters] = {
    {1, "SPEED", "Hz", 101, 1.0f, 0.0f, 100.0f, 50.0f, 1, 0, 0},
    {1, "DEPTH", "", 101, 1.0f, 0.0f, 100.0f, 100.0f, 1, 0, 0},
    {1, "RESONANCE", "", 101, 1.0f, 0.0f, 100.0f, 26.0f, 1, 0, 0},
    {1, "MANUAL", "", 91, 1.0f, 0.0f, 90.0f, 40.0f, 1, 0, 0},
    {1, "TYPE", "", 3, 1.0f, 0.0f, 2.0f, 0.0f, 0, 0, 0},
    {1, "LfoLpfFc", "Hz", 2001, 1.0f, 0.0f, 2000.0f, 428.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlPhaserSablePhaseVst::kIdentity = {
    "SABLE PHASE",
    "SABLE PHASE",
    makeFourCC ('P', 'S', 'P', 'H'),
    1,
    kParameters,
    kNumParameters,
    kNumUserParameters,
    0,
};

const char* const CNQFXPdlPhaserSablePhaseVst::kTypeTexts[3] = {"DUSK", "OCHRE1", "OCHRE2"};

namespace
{
// What one TYPE value stands for: the LFO filter step, the span of the all-pass coefficient and
// the point where the wet signal is tapped.
struct SableType
{
    VstInt32 lfoLpfFc;
    float offset, range;
    std::int32_t mode;
};
// Indexed by the TYPE value, in the same order as kTypeTexts. The coefficient is offset - lfo x
// range, so the first row sweeps from about 0.978 down to 0.613 as the LFO goes from 0 to 1.
constexpr SableType kSableTypes[3] = {
    {428, 0.977783322f, 0.364654571f, CNQFXPdlPhaserVst::kWetStage4Late},
    {428, 0.965728879f, 0.274230987f, CNQFXPdlPhaserVst::kWetStage4Late},
    {395, 0.914001584f, 0.15228273f, CNQFXPdlPhaserVst::kWetStage10},
};
} // namespace

CNQFXPdlPhaserSablePhaseVst::CNQFXPdlPhaserSablePhaseVst (audioMasterCallback audioMaster)
    : CNQFXPdlPhaserVst (audioMaster, kIdentity)
{
    state->dryGain = state->wetGain = kMixGain;
    applyDefaults (kSpeed, kLfoLpfFc);
    // Once more, so that the LFO filter follows the type rather than the record's default.
    setValue (kType, records[kType].defaultValue);
}

// Dry and wet gain have no knob here, so they are written again by hand after the block is reset.
// The smoothed controls restart from 0 and glide to their targets.
void CNQFXPdlPhaserSablePhaseVst::loadDefaults() noexcept
{
    resetDspBlock();
    state->dryGain = state->wetGain = kMixGain;
    clearRunningState();
    copyRecords();
    setDefaultsLoaded (true);
}

void CNQFXPdlPhaserSablePhaseVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    if (index == kLfoLpfFc)
        return storeLfoFilter (index, v);
    const float t = stepToNormalized (v, records[index].steps, 0);
    switch (index)
    {
    case kSpeed:
        // rateHz has to be set before updateLfoRate, which computes the phase step from it.
        rateHz = speedTableRate (storeClamped (index, v));
        updateLfoRate();
        break;
    case kDepth:
        // Depth is kept inverted: at full depth the target is 0 and the LFO sweeps freely, at no
        // depth it is 1 and the sweep rests at the manual position.
        setValueIfNoRamp (0, &state->oneMinusDepthTarget, 1.0f - t);
        break;
    case kResonance:
        // The feedback stays between -0.8 and 0, so its size is held below 1.
        setValueIfNoRamp (0, &state->feedbackTarget,
                          static_cast<float> (denormalizeInRange (taperComplementSquared (t), -0.8f, 0.0f)));
        break;
    case kManual:
        setValueIfNoRamp (0, &state->manualTarget, t);
        break;
    case kType:
        // A type outside the three voicings is kept but changes nothing.
        if (v >= 0 && v <= 2)
        {
            const SableType& type = kSableTypes[v];
            // Goes through setValue so the LfoLpfFc parameter itself changes, replacing a value
            // set earlier; step 428 means 4.28 Hz.
            setValue (kLfoLpfFc, static_cast<float> (type.lfoLpfFc));
            setValueIfNoRamp (0, &state->coefficientOffset, type.offset);
            setValueIfNoRamp (0, &state->coefficientRange, type.range);
            setIntIfNoRamp (0, &state->mode, type.mode);
        }
        break;
    default:
        break;
    }
}

void CNQFXPdlPhaserSablePhaseVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool) const noexcept
{
    switch (index)
    {
    case kSpeed:
        // Shows the rate and not the step: SPEED 50 is 1 Hz.
        printRate (out, speedTableRate (v), true);
        break;
    case kManual:
        printOneDecimal (out, static_cast<float> (v) * 0.1f + 1.0f);
        break;
    case kType:
        // An unknown type prints as empty text, which also keeps the index inside kTypeTexts.
        std::snprintf (out, kValueTextBytes, "%s", v >= 0 && v <= 2 ? kTypeTexts[v] : "");
        break;
    case kLfoLpfFc:
        printLfoFilter (out, v);
        break;
    default:
        printOneDecimal (out, static_cast<float> (v) * 0.1f);
        break;
    }
}
