/*
 * Runs a mono delay line fed by the sum of both channels, either read forwards with a hold that
 * loops without decay, or read backwards in segments. stepChanged turns knob values into targets
 * in the params, and processAudio takes those targets and moves the running state towards them
 * sample by sample. The mode travels in the params as reverseMode and picks one of the compiled
 * loop variants for each block. The line carries one sample of state between steps: what is
 * computed in one frame is stored in the next.
 */
#include "effects/delay/CNQFXDlyHoldDelayVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <bit>
#include <cstddef>
#include <cstring>

CNQFXDlyHoldDelayVst::CNQFXDlyHoldDelayVst (audioMasterCallback audioMaster, const TableModelSpec& spec, bool isReverse)
    : CNQFXStatefulModelVst (audioMaster, spec, &memory), reverse (isReverse)
{
    static constexpr RoleName<Role> names[] = { { "TIME", kTime }, { "FEEDBACK", kFeedback }, { "TONE", kTone },   { "MIX", kMix },
                  { "HOLD", kHold }, { "FACTOR", kFactor },     { "INPUT", kInput }, { "HoldInt", kHoldInt } };
    // Must come before applyAllDefaults, because stepChanged finds a parameter's meaning through
    // roles.
    rolesByName (names, kNone, roles);
    params->reverseMode = reverse ? 1 : 0;
    params->dryGain = 1.0f;
    applyAllDefaults();
}

void CNQFXDlyHoldDelayVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    // TIME and HoldInt beyond their records (and a negative HoldInt) take the nearest end.
    DlyHoldDelayParams& p = *params;
    switch (roles[index])
    {
        case kTime: p.delaySamples = static_cast<float> (v) * 0.001f * kBlockRate; break;
        case kFeedback: p.feedbackTarget = n * n; break;
        case kTone:
        {
            FilterCoefficients c;
            designOnePoleLowPass (500.0f, c);
            // At n = 1 the coefficient is 0 and the low-pass lets everything through; at n = 0 it
            // is the full 500 Hz one.
            p.toneTarget = (1.0f - n * n) * c.a1;
            break;
        }
        case kMix:
            // Reverse crossfades, forward only adds: at n = 0.5 reverse gives wet 0.75 and dry
            // 0.75, forward gives wet 0.25 and leaves dry at 1.
            if (reverse)
            {
                p.mixTarget = 1.0f - (1.0f - n) * (1.0f - n);
                p.dryGain = 1.0f - n * n;
            }
            else
                p.mixTarget = n * n;
            break;
        case kHold: p.holdSign = value != 0 ? -1 : 1; break;
        // The half makes up for the loop summing left and right.
        case kInput: p.inputTarget = 0.5f * (n * n); break;
        case kHoldInt: p.holdCoefficient = smoothingCoefficientForTime (static_cast<float> (v)); break;
        case kFactor:
        case kNone: break;
    }
}

void CNQFXDlyHoldDelayVst::loadDefaults() noexcept
{
    // These are set ahead of the base call, so whatever the base writes to the same fields wins.
    params->reverseMode = reverse ? 1 : 0;
    params->holdCoefficient = 0.0f;
    params->inputTarget = 0.0f;
    if (reverse)
        params->holdSign = 0;
    else
        params->dryGain = 1.0f;
    CNQFXStatefulModelVst::loadDefaults();
}

namespace
{
// The block on a copy of the running state (the outputs may alias it), with whether the glides still
// move, whether the ring reads every position as written, and the reverse segments fixed for the
// block. Every sum keeps its order: the samples are those of one general loop.
template <bool Gliding, bool Whole, bool Reverse>
void runHold (const DlyHoldDelayParams& p, DlyHoldDelayRunning& state, SampleRing& memory, float c, float** in,
              float** out, VstInt32 frames) noexcept
{
    DlyHoldDelayRunning r = state;
    // The delay is a whole number of samples and does not glide, so a new TIME moves the read
    // position at once at the next block.
    const std::int32_t d = truncateToInt32 (p.delaySamples);
    const float hc = p.holdCoefficient;
    const float dry = p.dryGain;
    const std::int32_t holdSign = p.holdSign;
    float* const ring = memory.frameData(); // one channel
    const std::uint32_t mask = memory.indexMask();
    const float* left = in[0];
    const float* right = in[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        if constexpr (Gliding)
        {
            r.inputGain = onePoleStep (r.inputGain, p.inputTarget, c);
            r.feedbackGain = onePoleStep (r.feedbackGain, p.feedbackTarget, c);
            r.toneCoefficient = onePoleStep (r.toneCoefficient, p.toneTarget, c);
            r.mixGain = Reverse ? p.mixTarget : onePoleStep (r.mixGain, p.mixTarget, c);
        }
        // Both inputs are read before either output is written, so processing in place works.
        const float L = left[i];
        const float R = right[i];

        // Stores the sample made in the previous frame. As the taps are also read one frame before
        // use, the echo is heard d + 2 frames after its input: with d = 100, frame 0 comes back in
        // frame 102.
        if constexpr (Whole)
            ring[static_cast<std::uint32_t> (r.writeIndex) & mask] = r.recordSample;
        else
            memory.write (static_cast<std::uint32_t> (r.writeIndex), r.recordSample);
        r.feedbackReadIndex = wrappingSub (r.writeIndex, d);
        if constexpr (! Reverse)
            r.outputReadIndex = r.feedbackReadIndex;
        else
        {
            // The output position steps back while the feedback position steps forward, so their
            // gap shrinks by 2 a frame. With d = 4000 a segment lasts about 2000 frames, and the
            // gate closes after about 1560 to fade the tap before the jump back to the write
            // position. The feedback tap is not faded and still runs forwards.
            r.gate = wrappingSub (r.outputReadIndex, r.feedbackReadIndex) > 882 ? 1.0f : 0.0f;
            r.reverseEnvelope = hc * r.reverseEnvelope + (1.0f - hc) * r.gate;
            r.outputTap = r.outputTap * r.reverseEnvelope;
            r.outputReadIndex = wrappingSub (r.outputReadIndex, 1);
            if (r.outputReadIndex < r.feedbackReadIndex)
                r.outputReadIndex = r.writeIndex;
        }

        // The tone filter acts on the input only, so repeats going round the loop are not darkened
        // again.
        r.toneState = flushStep (clampUnit ((L + R) * r.inputGain) * (1.0f - r.toneCoefficient) + r.toneState * r.toneCoefficient);
        r.recordSample = clampUnit (r.toneState + r.feedbackTap * r.loopGain);

        const float wet = r.outputTap * r.mixGain;
        const float outLeft = clampUnit (L * dry + wet);
        const float outRight = clampUnit (R * dry + wet);

        float target;
        if (holdSign > 0)
        {
            target = r.feedbackGain;
            r.holdCounter = 0;
        }
        else
            target = 1.0f;
        r.loopGainGlide = flushStep (r.loopGainGlide * hc + target * (1.0f - hc));
        float g = r.loopGainGlide;
        // The glide only approaches 1, so from the 2206th held frame the gain is set to exactly 1
        // and the loop stops decaying. Pinning the counter keeps it from growing during a long
        // hold. loopGainGlide itself is left alone, so a release glides down from where it stands.
        if (holdSign < 0 && r.holdCounter > 2205)
        {
            g = 1.0f;
            r.holdCounter = 2206;
        }
        r.loopGain = clampUnit (g);

        if constexpr (Whole)
        {
            r.outputTap = ring[static_cast<std::uint32_t> (r.outputReadIndex) & mask];
            r.feedbackTap = ring[static_cast<std::uint32_t> (r.feedbackReadIndex) & mask];
        }
        else
        {
            r.outputTap = memory.read (static_cast<std::uint32_t> (r.outputReadIndex));
            r.feedbackTap = memory.read (static_cast<std::uint32_t> (r.feedbackReadIndex));
        }
        out[0][i] = outLeft;
        out[1][i] = outRight;
        r.writeIndex = wrappingAdd (r.writeIndex, 1);
        ++r.holdCounter;
    }
    state = r;
}

template <bool Reverse>
void runHoldOrReverse (const DlyHoldDelayParams& p, DlyHoldDelayRunning& r, SampleRing& memory, float c, float** in,
                       float** out, VstInt32 frames) noexcept
{
    // The variant without glides never touches the gains, so it may run only when all of them have
    // settled. Reverse copies its mix instead of gliding it, so any difference in bits asks for
    // the gliding variant, which takes the new value on its first frame.
    const bool gliding = ! onePoleSettled (r.inputGain, p.inputTarget, c) || ! onePoleSettled (r.feedbackGain, p.feedbackTarget, c)
                         || ! onePoleSettled (r.toneCoefficient, p.toneTarget, c)
                         || (Reverse ? std::bit_cast<std::uint32_t> (r.mixGain) != std::bit_cast<std::uint32_t> (p.mixTarget)
                                     : ! onePoleSettled (r.mixGain, p.mixTarget, c));
    if (memory.wholeWritten())
        (gliding ? runHold<true, true, Reverse> : runHold<false, true, Reverse>) (p, r, memory, c, in, out, frames);
    else
        (gliding ? runHold<true, false, Reverse> : runHold<false, false, Reverse>) (p, r, memory, c, in, out, frames);
}
} // namespace

void CNQFXDlyHoldDelayVst::processAudio (const DlyHoldDelayParams& p, DlyHoldDelayRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    if (p.reverseMode != 0)
        runHoldOrReverse<true> (p, r, memory, c, in, out, frames);
    else
        runHoldOrReverse<false> (p, r, memory, c, in, out, frames);
}
