/*
 * Runs the network shared by the reverb models and turns their parameter values into its
 * coefficients. A value change is mapped to a target and handed over through `targets`; the audio
 * thread takes one consistent set per block and glides towards it. Reset requests travel the other
 * way round the tank: the calling thread raises a counter, and serveClears acts on it before the
 * block is processed. All running state sits in Tank, loaded into vector registers at block start
 * and stored back at its end.
 */
#include "effects/reverb/CNQFXRvbReverbVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/ParameterMapping.h"

#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kInputFilterGain = 0.70794576f; // -3 dB of the pre-delay output into the input filter
constexpr float kInputFilterDamping = 1.0f;
constexpr float kLowDampUpperCornerHz = 1000.0f;

// Line sizes must be powers of two, because each mask is the size minus one and replaces a modulo
// on the running write index.
constexpr std::int32_t kPreDelayFrames = 8192;
constexpr std::int32_t kAllpassFrames = 8192;
constexpr std::int32_t kTankDelayFrames = 32768;
constexpr std::int32_t kPreDelayMask = kPreDelayFrames - 1;
constexpr std::int32_t kAllpassMask = kAllpassFrames - 1;
constexpr std::int32_t kTankDelayMask = kTankDelayFrames - 1;

inline float flushed (float v) noexcept
{
    return antiDenormal (v);
}
} // namespace

// The block routine's own state: registers of the network and its eight lines. Only the audio
// thread touches it once the unit runs.
struct CNQFXRvbReverbVst::Tank
{
    // smoothed values
    float inputGain, decay, lowDamp, highDamp, mix;
    // input filter
    float inputFilterBand, inputFilterLow;
    // tank filters
    float highPassStateA, highPassStateB, lowPassStateA, lowPassStateB;
    // taps read for the next sample
    float preDelayTap, diffuserTap1, diffuserTap2;
    float tankAllpassTapA1, tankAllpassTapA2, tankDelayTapA, tankAllpassTapB1, tankAllpassTapB2, tankDelayTapB;
    // values written at the next sample
    float preDelayWrite, diffuserWrite1, diffuserWrite2;
    float tankAllpassWriteA1, tankAllpassWriteA2, branchOutA, tankAllpassWriteB1, tankAllpassWriteB2, branchOutB;
    float tankAllpassOutA1, tankAllpassOutB1, diffuserOut1, diffuserOut2;
    // Shared by all nine lines and counted up without a limit; each line masks it to its own size.
    std::uint32_t writeIndex;
    // The request counts already served. They start at 0 like the atomic counters, since
    // make_unique zeroes the whole Tank, so a new unit has nothing pending.
    std::uint32_t clearsSeen, restartsSeen;

    // Must stay the first of the lines, with nothing but lines after it: clearRunning and
    // clearedBytes treat everything from here to the end of the struct as line memory.
    float preDelay[kPreDelayFrames];
    float diffuser1[kAllpassFrames], diffuser2[kAllpassFrames];
    float allpassA1[kAllpassFrames], allpassA2[kAllpassFrames], allpassB1[kAllpassFrames], allpassB2[kAllpassFrames];
    float delayA[kTankDelayFrames], delayB[kTankDelayFrames];

    // Silences the network but leaves the five smoothed values and the served counts alone, so a
    // plain clear does not make the gains glide in again.
    void clearRunning() noexcept
    {
        inputFilterBand = inputFilterLow = 0.0f;
        highPassStateA = highPassStateB = lowPassStateA = lowPassStateB = 0.0f;
        preDelayTap = diffuserTap1 = diffuserTap2 = 0.0f;
        tankAllpassTapA1 = tankAllpassTapA2 = tankDelayTapA = tankAllpassTapB1 = tankAllpassTapB2 = tankDelayTapB = 0.0f;
        preDelayWrite = diffuserWrite1 = diffuserWrite2 = 0.0f;
        tankAllpassWriteA1 = tankAllpassWriteA2 = branchOutA = 0.0f;
        tankAllpassWriteB1 = tankAllpassWriteB2 = branchOutB = 0.0f;
        tankAllpassOutA1 = tankAllpassOutB1 = diffuserOut1 = diffuserOut2 = 0.0f;
        writeIndex = 0;
        // 122880 floats, or 491520 bytes: seven lines of 8192 samples and two of 32768.
        const std::size_t lines = sizeof (Tank) - offsetof (Tank, preDelay);
        std::memset (static_cast<void*> (preDelay), 0, lines);
    }
};

std::size_t CNQFXRvbReverbVst::clearedBytes() noexcept
{
    return sizeof (Tank) - offsetof (Tank, preDelay);
}

CNQFXRvbReverbVst::CNQFXRvbReverbVst (audioMasterCallback audioMaster, const TableModelSpec& spec,
                                      const Voicing& voicing, const Role* roleTable)
    : CNQFXTableModelVst (audioMaster, spec), voice (voicing), roles (roleTable), tank (std::make_unique<Tank>())
{
    // Done in the body, when voice, roles and tank exist and virtual calls reach this class;
    // during the base constructor valueChanged could not be dispatched here.
    applyAllDefaults();
}

// Defined here because unique_ptr needs the complete Tank to delete it, and the header only
// declares that type.
CNQFXRvbReverbVst::~CNQFXRvbReverbVst() = default;

// Maps a stored step to the target its role drives. The index is checked first because the role
// table has exactly six entries; anything outside 0..5 is ignored.
void CNQFXRvbReverbVst::valueChanged (VstInt32 index, std::int32_t v) noexcept
{
    if (index < 0 || index >= 6)
        return;
    const float n = stepToNormalized (v, spec().records[index].steps, 0);
    const float rate = kBlockRate;
    targets.change (
        [&] (Targets& t)
        {
            switch (roles[index])
            {
                case Role::time:
                    t.decayTarget = static_cast<float> (
                        denormalizeInRange (taperInverseComplementSquared (n), voice.decayLow, voice.decayHigh));
                    break;
                case Role::lowDamp:
                {
                    // A one-pole coefficient is exp(-2π · corner / rate), so a higher corner gives
                    // a smaller number. At 48 kHz, for example, 1000 Hz gives about 0.877 and 1 Hz
                    // about 0.9999, which is why pHigh is the lower end of the range.
                    const auto pLow = static_cast<float> (std::exp (-kTwoPi * voice.lowDampCornerHz / rate));
                    const auto pHigh = static_cast<float> (std::exp (-kTwoPi * kLowDampUpperCornerHz / rate));
                    t.lowDampTarget = static_cast<float> (denormalizeInRange (taperOneMinusSquare (n), pHigh, pLow));
                    break;
                }
                case Role::highDamp:
                {
                    // The target is the weight of the new input in the tank's low-pass. At 1 the
                    // filter passes its input unchanged; the other end, 1 - e, is a corner of 500
                    // Hz, about 0.063 at 48 kHz.
                    const auto e = static_cast<float> (std::exp (-kTwoPi * 500.0 / rate));
                    t.highDampTarget = static_cast<float> (denormalizeInRange (taperComplementSquared (n), 1.0f - e, 1.0f));
                    break;
                }
                case Role::preDelay:
                {
                    // The pre-delay line holds 8192 samples: a value beyond the record's 0..100 ms is
                    // held to that range here (the stored value and its text stay as given), so the
                    // read point never wraps round the line.
                    const std::int32_t ms = v < 0 ? 0 : (v > 100 ? 100 : v);
                    // Truncated to whole samples: 32 ms at 48 kHz gives 1536.
                    t.preDelayLength = static_cast<std::int32_t> (static_cast<float> (ms) / 1000.0f * rate);
                    break;
                }
                // Squared so that the lower half of the control moves gently: a normalized 0.5
                // gives a gain of 0.25. INPUT follows the same curve.
                case Role::mix: t.mixTarget = n * n; break;
                case Role::input: t.inputGainTarget = n * n; break;
            }
        });
}

void CNQFXRvbReverbVst::loadDefaults() noexcept
{
    if (! spec().hasLoadDefaults)
        return;
    // INPUT's target restarts from 0 before the restored default sets it again, and the smoothed
    // values restart on the audio thread with the clear.
    targets.change ([] (Targets& t) { t.inputGainTarget = 0.0f; });
    // The release pairs with the acquire in serveClears. Once served, the five smoothed values
    // drop to 0 and glide up to the targets in force.
    restartRequests.fetch_add (1, std::memory_order_release);
    CNQFXTableModelVst::loadDefaults();
}

void CNQFXRvbReverbVst::clearSignalState() noexcept
{
    clearRequests.fetch_add (1, std::memory_order_release);
}

// Compares counts instead of clearing a flag, so the audio thread never writes what other threads
// raise. Several requests between two blocks end in one clear, and a counter that wraps still
// differs from the count last seen.
void CNQFXRvbReverbVst::serveClears (Tank& t) noexcept
{
    const std::uint32_t restarts = restartRequests.load (std::memory_order_acquire);
    const std::uint32_t clears = clearRequests.load (std::memory_order_acquire);
    if (restarts != t.restartsSeen)
    {
        t.restartsSeen = restarts;
        t.inputGain = t.decay = t.lowDamp = t.highDamp = t.mix = 0.0f;
    }
    if (clears != t.clearsSeen)
    {
        t.clearsSeen = clears;
        t.clearRunning();
    }
}

namespace
{
// Bit for bit, so that a glide found on its fixed point (signed zeros told apart) is one.
inline bool sameBits (float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}
} // namespace

// Runs one block sample by sample: first the lines take the values computed a sample ago, then
// every stage computes from registers, then the taps for the next sample are read. Since each
// stage uses its neighbour's previous output, the order of the register updates below is part of
// the sound.
void CNQFXRvbReverbVst::processAudio (float** in, float** out, VstInt32 frames) noexcept
{
    Tank& t = *tank;
    serveClears (t);
    const Targets& p = targets.take();
    // Checked after the clears and targets have been taken, so those are served even in a block
    // without buffers. The outputs are then left untouched.
    if (in[0] == nullptr || in[1] == nullptr || out[0] == nullptr || out[1] == nullptr)
        return;

    const float s = liveBlock()->smoothingCoefficient();
    const float f = voice.inputFilterCoefficient;
    const float dg1 = voice.diffuserGain1, dg2 = voice.diffuserGain2;
    const float tg1 = voice.tankGain1, tg2 = voice.tankGain2;

    // A glide on its fixed point stays there for the block (its target is the block's), so the five
    // are left alone once all of them have settled.
    const bool gliding = ! sameBits (onePoleStep (t.inputGain, p.inputGainTarget, s), t.inputGain)
                         || ! sameBits (onePoleStep (t.decay, p.decayTarget, s), t.decay)
                         || ! sameBits (onePoleStep (t.lowDamp, p.lowDampTarget, s), t.lowDamp)
                         || ! sameBits (onePoleStep (t.highDamp, p.highDampTarget, s), t.highDamp)
                         || ! sameBits (onePoleStep (t.mix, p.mixTarget, s), t.mix);

    // The tank's two branches run as lanes 0 (A) and 1 (B) of one vector: the same operations on
    // each, so every lane keeps the bits of the scalar form.
    auto pair = [] (float a, float b) noexcept { return _mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)); };
    // Reads lane 1, the B side of a pair.
    auto second = [] (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); };
    __m128 lowPass = pair (t.lowPassStateA, t.lowPassStateB);
    __m128 highPass = pair (t.highPassStateA, t.highPassStateB);
    __m128 allpassTap1 = pair (t.tankAllpassTapA1, t.tankAllpassTapB1);
    __m128 allpassTap2 = pair (t.tankAllpassTapA2, t.tankAllpassTapB2);
    __m128 delayTapCrossed = pair (t.tankDelayTapB, t.tankDelayTapA); // each branch is fed by the other
    __m128 allpassOut1 = pair (t.tankAllpassOutA1, t.tankAllpassOutB1);
    __m128 branchOut = pair (t.branchOutA, t.branchOutB);
    __m128 allpassWrite1 = pair (t.tankAllpassWriteA1, t.tankAllpassWriteB1);
    __m128 allpassWrite2 = pair (t.tankAllpassWriteA2, t.tankAllpassWriteB2);
    // The two diffusers likewise: the second takes the first's output of the sample before.
    __m128 diffuserTap = pair (t.diffuserTap1, t.diffuserTap2);
    __m128 diffuserOut = pair (t.diffuserOut1, t.diffuserOut2);
    __m128 diffuserWrite = pair (t.diffuserWrite1, t.diffuserWrite2);
    const __m128 diffuserGain = pair (dg1, dg2);
    const __m128 vg1 = _mm_set1_ps (tg1), vg2 = _mm_set1_ps (tg2);
    float* const inL = in[0];
    float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        // If one value still moves, all five are stepped; a settled one simply returns its own
        // bits again.
        if (gliding)
        {
            t.inputGain = onePoleStep (t.inputGain, p.inputGainTarget, s);
            t.decay = onePoleStep (t.decay, p.decayTarget, s);
            t.lowDamp = onePoleStep (t.lowDamp, p.lowDampTarget, s);
            t.highDamp = onePoleStep (t.highDamp, p.highDampTarget, s);
            t.mix = onePoleStep (t.mix, p.mixTarget, s);
        }

        // Both samples of the frame are read before either output is written (in place is allowed).
        const float xL = inL[i];
        const float xR = inR[i];

        const std::uint32_t w = t.writeIndex;
        // Written before any read of this sample. A value computed at sample n is stored at n + 1,
        // and the tap read from it is used one sample after the read, so a length L delays by L +
        // 2 samples: 589 acts as 591.
        t.preDelay[w & kPreDelayMask] = t.preDelayWrite;
        t.diffuser1[w & kAllpassMask] = _mm_cvtss_f32 (diffuserWrite);
        t.diffuser2[w & kAllpassMask] = second (diffuserWrite);
        t.allpassA1[w & kAllpassMask] = _mm_cvtss_f32 (allpassWrite1);
        t.allpassA2[w & kAllpassMask] = _mm_cvtss_f32 (allpassWrite2);
        t.allpassB1[w & kAllpassMask] = second (allpassWrite1);
        t.allpassB2[w & kAllpassMask] = second (allpassWrite2);
        t.delayA[w & kTankDelayMask] = _mm_cvtss_f32 (branchOut);
        t.delayB[w & kTankDelayMask] = second (branchOut);

        // The network is fed in mono; stereo comes back from the two tank branches. The input gain
        // affects this feed but not the dry signal.
        t.preDelayWrite = clampUnit (flushed ((xL + xR) * 0.5f * t.inputGain));

        // Chamberlin state-variable filter, low-pass output.
        t.inputFilterBand = clampUnit (flushed (
            t.inputFilterBand + f * (t.preDelayTap * kInputFilterGain - kInputFilterDamping * t.inputFilterBand - t.inputFilterLow)));
        // Uses the band value just updated above, not the one from the sample before; the filter's
        // tuning and stability depend on that order.
        t.inputFilterLow = clampUnit (flushed (t.inputFilterLow + f * t.inputFilterBand));

        // Lane 0 takes the input filter, lane 1 the first diffuser's previous output, so
        // diffuserOut must not be overwritten yet. This is the feedback half of an all-pass, and
        // the next statement adds the feedforward half with the same gain.
        const __m128 u = clampUnit4 (
            antiDenormal4 (_mm_sub_ps (pair (t.inputFilterLow, _mm_cvtss_f32 (diffuserOut)), _mm_mul_ps (diffuserGain, diffuserTap))));
        const __m128 o = clampUnit4 (antiDenormal4 (_mm_add_ps (diffuserTap, _mm_mul_ps (diffuserGain, u))));
        diffuserWrite = u;

        // Both branches receive the second diffuser's previous output plus the other branch's
        // delay tap scaled by the decay. The diffuser register is replaced just after this.
        const __m128 branchIn = clampUnit4 (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (t.decay), delayTapCrossed),
                                                        _mm_shuffle_ps (diffuserOut, diffuserOut, _MM_SHUFFLE (1, 1, 1, 1))));
        diffuserOut = o;

        {
            const __m128 highDamp = _mm_set1_ps (t.highDamp);
            const __m128 y = clampUnit4 (antiDenormal4 (
                _mm_add_ps (_mm_mul_ps (highDamp, branchIn), _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), highDamp), lowPass))));
            // High-pass formed from the change in the low-pass output plus a decaying share of its
            // own past. On a constant input y equals lowPass, so the result shrinks by the lowDamp
            // factor each sample. lowPass must therefore be replaced after this line.
            const __m128 h = clampUnit4 (antiDenormal4 (_mm_add_ps (_mm_sub_ps (y, lowPass), _mm_mul_ps (_mm_set1_ps (t.lowDamp), highPass))));
            lowPass = y;
            // Takes highPass as it stood before this sample, and the second all-pass below does
            // the same with allpassOut1. Moving either assignment up would shorten the loop by a
            // sample.
            const __m128 ua1 = clampUnit4 (antiDenormal4 (_mm_sub_ps (highPass, _mm_mul_ps (vg1, allpassTap1))));
            highPass = h;
            const __m128 oa1 = clampUnit4 (antiDenormal4 (_mm_add_ps (allpassTap1, _mm_mul_ps (vg1, ua1))));
            allpassWrite1 = ua1;
            const __m128 ua2 = clampUnit4 (antiDenormal4 (_mm_sub_ps (allpassOut1, _mm_mul_ps (vg2, allpassTap2))));
            allpassOut1 = oa1;
            // Serves twice: as wet output in this sample and as the value the branch's delay line
            // stores in the next.
            branchOut = clampUnit4 (antiDenormal4 (_mm_add_ps (allpassTap2, _mm_mul_ps (vg2, ua2))));
            allpassWrite2 = ua2;
        }

        // The dry signal stays at full level and the wet part is added, so MIX is a send level and
        // not a crossfade. Branch A goes left, B right.
        const __m128 mixed = antiDenormal4 (
            clampUnit4 (_mm_add_ps (pair (xL, xR), _mm_mul_ps (_mm_set1_ps (t.mix), _mm_add_ps (allpassOut1, branchOut)))));
        outL[i] = _mm_cvtss_f32 (mixed);
        outR[i] = second (mixed);

        // Unsigned subtraction wraps and the mask brings the result back into the line: with w =
        // 10 and a length of 589 the slot is 7613 of 8192.
        t.preDelayTap = t.preDelay[(w - static_cast<std::uint32_t> (p.preDelayLength)) & kPreDelayMask];
        diffuserTap = pair (t.diffuser1[(w - static_cast<std::uint32_t> (voice.diffuserLength1)) & kAllpassMask],
                            t.diffuser2[(w - static_cast<std::uint32_t> (voice.diffuserLength2)) & kAllpassMask]);
        allpassTap1 = pair (t.allpassA1[(w - static_cast<std::uint32_t> (voice.tankAllpassLengthA1)) & kAllpassMask],
                            t.allpassB1[(w - static_cast<std::uint32_t> (voice.tankAllpassLengthB1)) & kAllpassMask]);
        allpassTap2 = pair (t.allpassA2[(w - static_cast<std::uint32_t> (voice.tankAllpassLengthA2)) & kAllpassMask],
                            t.allpassB2[(w - static_cast<std::uint32_t> (voice.tankAllpassLengthB2)) & kAllpassMask]);
        delayTapCrossed = pair (t.delayB[(w - static_cast<std::uint32_t> (voice.tankDelayLengthB)) & kTankDelayMask],
                                t.delayA[(w - static_cast<std::uint32_t> (voice.tankDelayLengthA)) & kTankDelayMask]);
        t.writeIndex = w + 1u; // wraps; only its low bits are used
    }
    // Everything held in vectors goes back to the tank, since the next block starts from these
    // fields. A register added to the loop needs a load above and a store here, or it would jump
    // at each block edge.
    t.diffuserTap1 = _mm_cvtss_f32 (diffuserTap);
    t.diffuserTap2 = second (diffuserTap);
    t.diffuserOut1 = _mm_cvtss_f32 (diffuserOut);
    t.diffuserOut2 = second (diffuserOut);
    t.diffuserWrite1 = _mm_cvtss_f32 (diffuserWrite);
    t.diffuserWrite2 = second (diffuserWrite);
    t.lowPassStateA = _mm_cvtss_f32 (lowPass);
    t.lowPassStateB = second (lowPass);
    t.highPassStateA = _mm_cvtss_f32 (highPass);
    t.highPassStateB = second (highPass);
    t.tankAllpassTapA1 = _mm_cvtss_f32 (allpassTap1);
    t.tankAllpassTapB1 = second (allpassTap1);
    t.tankAllpassTapA2 = _mm_cvtss_f32 (allpassTap2);
    t.tankAllpassTapB2 = second (allpassTap2);
    // Lane 0 holds branch B's tap here, because the pair is kept crossed.
    t.tankDelayTapB = _mm_cvtss_f32 (delayTapCrossed);
    t.tankDelayTapA = second (delayTapCrossed);
    t.tankAllpassOutA1 = _mm_cvtss_f32 (allpassOut1);
    t.tankAllpassOutB1 = second (allpassOut1);
    t.branchOutA = _mm_cvtss_f32 (branchOut);
    t.branchOutB = second (branchOut);
    t.tankAllpassWriteA1 = _mm_cvtss_f32 (allpassWrite1);
    t.tankAllpassWriteB1 = second (allpassWrite1);
    t.tankAllpassWriteA2 = _mm_cvtss_f32 (allpassWrite2);
    t.tankAllpassWriteB2 = second (allpassWrite2);
}
