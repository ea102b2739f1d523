/*
 * Runs a ten-stage all-pass phaser whose coefficient is swept by a wrapping phase counter. The
 * pedals built on it write targets, gains and the mode into the shared state, and stepSample
 * glides four of those controls before it moves the LFO and filters the sample. A change of speed
 * goes through rateHz and then updateLfoRate, in that order.
 */
#include "effects/pedal/CNQFXPdlPhaserVst.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CNQFXPdlPhaserVst::CNQFXPdlPhaserVst (audioMasterCallback audioMaster, const Identity& id)
    : CNQFXPdlBaseVst (audioMaster, id)
{
    state = createUnitDspBlock<PhaserState>();
}

float CNQFXPdlPhaserVst::speedTableRate (VstInt32 i) noexcept
{
    i = i < 0 ? 0 : (i > 100 ? 100 : i);
    // Piecewise linear, each segment doubling the step of the one before.
    struct Segment
    {
        VstInt32 start;
        double base, step;
    };
    static constexpr Segment segments[] = {{90, 6.0, 0.4},  {75, 3.0, 0.2},  {60, 1.5, 0.1},   {50, 1.0, 0.05},
                                           {40, 0.6, 0.04}, {25, 0.3, 0.02}, {10, 0.15, 0.01}, {0, 0.1, 0.005}};
    // Segments run from the highest start down, so the first match is the right one. For i = 67
    // that is the one starting at 60: 1.5 + 0.1 x 7 = 2.2 Hz.
    for (const Segment& s : segments)
        if (i >= s.start)
            return static_cast<float> (s.base + s.step * (i - s.start));
    return 0.1f;
}

void CNQFXPdlPhaserVst::updateLfoRate() noexcept
{
    // Holds 512 x rate / sample rate, which stepSample multiplies by 2^23. At 1 Hz and 44100 Hz
    // this is about 0.0116, or 97391 phase units a sample.
    setValueIfNoRamp (0, &state->stepTarget, rateHz * 512.0f / dspBlock->referenceSampleRate());
}

void CNQFXPdlPhaserVst::storeLfoFilter (VstInt32 index, VstInt32 v) noexcept
{
    lfoFilterHz = static_cast<float> (storeClamped (index, v)) * 0.01f;
    FilterCoefficients c;
    designOnePoleLowPass (lfoFilterHz, c);
    setValueIfNoRamp (0, &state->lfoPole, c.a1);
}

// Also sends the glides back to 0, which resetState does not. The qualified call runs this class's
// version even if a derived class overrides it.
void CNQFXPdlPhaserVst::clearRunningState() noexcept
{
    PhaserState& s = *state;
    s.stepSmoothed = s.oneMinusDepthSmoothed = s.feedbackSmoothed = s.manualSmoothed = 0.0f;
    s.coefficient = 0.0f;
    CNQFXPdlPhaserVst::resetState();
}

void CNQFXPdlPhaserVst::resetState() noexcept
{
    PhaserState& s = *state;
    s.phase = 0;
    s.lfo = 0.0f;
    s.firstInput = 0.0f;
    for (float& y : s.stageOut)
        y = 0.0f;
    s.spare = 0.0f;
}

void CNQFXPdlPhaserVst::printRate (char* out, float hz, bool threeDecimalsBelowSlow) noexcept
{
    const char* format = "%.1f";
    // With the flag set, 0.1 Hz reads 0.100, keeping the 0.005 Hz steps of the slowest segment
    // apart; 1 Hz reads 1.00 and 2.7 Hz reads 2.7.
    if (threeDecimalsBelowSlow && hz < 0.15f)
        format = "%.3f";
    else if (hz < 1.5f)
        format = "%.2f";
    std::snprintf (out, kValueTextBytes, format, static_cast<double> (hz));
}

namespace
{
// One sample of the pedal: `input` is the input sample, k the block's smoothing coefficient.
float stepSample (CNQFXPdlPhaserVst::PhaserState& s, float k, float& input) noexcept
{
    s.stepSmoothed = antiDenormal ((1.0f - k) * s.stepTarget + k * s.stepSmoothed);
    s.oneMinusDepthSmoothed = antiDenormal ((1.0f - k) * s.oneMinusDepthTarget + k * s.oneMinusDepthSmoothed);
    s.feedbackSmoothed = antiDenormal ((1.0f - k) * s.feedbackTarget + k * s.feedbackSmoothed);
    s.manualSmoothed = antiDenormal ((1.0f - k) * s.manualTarget + k * s.manualSmoothed);
    const float x = flushInputSample (input);

    // 2^23 x step = rate x 2^32 / 44100: one LFO cycle is one full wrap of the phase.
    const float increment = 8388608.0f * s.stepSmoothed;
    // Converting a float of 2^31 or more to a 32-bit integer is undefined, so large steps are
    // capped first.
    const auto inc = increment < 2147483647.0f ? static_cast<std::int32_t> (increment) : 2147483647;
    // The phase is unsigned so that its wrap at the end of a cycle is well defined.
    s.phase += static_cast<std::uint32_t> (inc);
    std::int32_t signedPhase;
    std::memcpy (&signedPhase, &s.phase, sizeof (signedPhase));
    // Read as signed and scaled by 2^-31, the phase runs from -1 to 1; its absolute value is a
    // triangle between 0 and 1.
    const float shape = std::fabs (static_cast<float> (signedPhase) * 4.656612873e-10f);
    // Bends the lower part of the triangle into a cubic: 0.5 becomes 0.25, while values from about
    // 0.707 up, such as 0.8, pass unchanged.
    const float w = shape * std::fmin (2.0f * shape * shape, 1.0f);
    const float manual2 = s.manualSmoothed * s.manualSmoothed;
    const float target = w + (manual2 - w) * s.oneMinusDepthSmoothed;
    s.lfo = antiDenormal ((1.0f - s.lfoPole) * target + s.lfoPole * s.lfo);
    const float c = s.coefficientOffset - s.lfo * s.coefficientRange;
    s.coefficient = c;

    // Taken before the loop overwrites it, so kWetStage4Late hears the fourth stage one sample
    // late.
    const float stage4Before = s.stageOut[3];
    // The feedback comes from the second stage and is still the previous sample's output here.
    const float chainIn = clampUnit (x + s.feedbackSmoothed * s.stageOut[1]);
    float u = chainIn;
    float uPrev = s.firstInput;
    s.firstInput = chainIn;
    for (float& y : s.stageOut)
    {
        // First-order all-pass: u and uPrev are this stage's current and previous input, y its
        // previous output. All ten stages share c.
        const float next = clampUnit (antiDenormal (-c * u + uPrev + c * y));
        uPrev = y; // this stage's previous output is the next stage's previous input
        y = next;
        u = next;
    }
    float mixed;
    // The first two modes take the dry part after the feedback is added; the tenth-stage mode
    // takes the plain input.
    if (s.mode == CNQFXPdlPhaserVst::kWetStage2)
        mixed = s.dryGain * chainIn + s.wetGain * s.stageOut[1];
    else if (s.mode == CNQFXPdlPhaserVst::kWetStage4Late)
        mixed = s.dryGain * chainIn + s.wetGain * stage4Before;
    else
        mixed = s.dryGain * x + s.wetGain * s.stageOut[9];
    return clampUnit (mixed);
}
} // namespace

void CNQFXPdlPhaserVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    processMono<PhaserState> (in, out, frames, stepSample);
}

// Steps are hundredths of a hertz, printed with six decimals: 428 reads 4.280000.
void CNQFXPdlPhaserVst::printLfoFilter (char* out, VstInt32 v) noexcept
{
    std::snprintf (out, kValueTextBytes, "%f", static_cast<double> (static_cast<float> (v) * 0.01f));
}
