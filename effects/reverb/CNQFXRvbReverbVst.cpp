#include "effects/reverb/CNQFXRvbReverbVst.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kInputFilterGain = 0.70794576f; // -3 dB of the pre-delay output into the input filter
constexpr float kInputFilterDamping = 1.0f;
constexpr float kLowDampUpperCornerHz = 1000.0f;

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
    std::uint32_t writeIndex;
    std::uint32_t clearsSeen, restartsSeen;

    float preDelay[kPreDelayFrames];
    float diffuser1[kAllpassFrames], diffuser2[kAllpassFrames];
    float allpassA1[kAllpassFrames], allpassA2[kAllpassFrames], allpassB1[kAllpassFrames], allpassB2[kAllpassFrames];
    float delayA[kTankDelayFrames], delayB[kTankDelayFrames];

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
    applyAllDefaults();
}

CNQFXRvbReverbVst::~CNQFXRvbReverbVst() = default;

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
                    const auto pLow = static_cast<float> (std::exp (-kTwoPi * voice.lowDampCornerHz / rate));
                    const auto pHigh = static_cast<float> (std::exp (-kTwoPi * kLowDampUpperCornerHz / rate));
                    t.lowDampTarget = static_cast<float> (denormalizeInRange (taperOneMinusSquare (n), pHigh, pLow));
                    break;
                }
                case Role::highDamp:
                {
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
                    t.preDelayLength = static_cast<std::int32_t> (static_cast<float> (ms) / 1000.0f * rate);
                    break;
                }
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
    restartRequests.fetch_add (1, std::memory_order_release);
    CNQFXTableModelVst::loadDefaults();
}

void CNQFXRvbReverbVst::clearSignalState() noexcept
{
    clearRequests.fetch_add (1, std::memory_order_release);
}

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

void CNQFXRvbReverbVst::processAudio (float** in, float** out, VstInt32 frames) noexcept
{
    Tank& t = *tank;
    serveClears (t);
    const Targets& p = targets.take();
    if (in[0] == nullptr || in[1] == nullptr || out[0] == nullptr || out[1] == nullptr)
        return;

    const float s = liveBlock()->smoothingCoefficient();
    const float r = 1.0f - s;
    const float f = voice.inputFilterCoefficient;
    const float dg1 = voice.diffuserGain1, dg2 = voice.diffuserGain2;
    const float tg1 = voice.tankGain1, tg2 = voice.tankGain2;
    const float inputGainTarget = p.inputGainTarget, decayTarget = p.decayTarget, lowDampTarget = p.lowDampTarget,
                highDampTarget = p.highDampTarget, mixTarget = p.mixTarget;
    const auto preDelayLength = static_cast<std::uint32_t> (p.preDelayLength);
    const auto diffuserLength1 = static_cast<std::uint32_t> (voice.diffuserLength1);
    const auto diffuserLength2 = static_cast<std::uint32_t> (voice.diffuserLength2);
    const auto lengthA1 = static_cast<std::uint32_t> (voice.tankAllpassLengthA1);
    const auto lengthA2 = static_cast<std::uint32_t> (voice.tankAllpassLengthA2);
    const auto lengthB1 = static_cast<std::uint32_t> (voice.tankAllpassLengthB1);
    const auto lengthB2 = static_cast<std::uint32_t> (voice.tankAllpassLengthB2);
    const auto delayLengthA = static_cast<std::uint32_t> (voice.tankDelayLengthA);
    const auto delayLengthB = static_cast<std::uint32_t> (voice.tankDelayLengthB);

    // The registers stay in locals for the block: the lines and the outputs are floats as well, so
    // kept in the tank every store to them would reload every register from memory.
    float inputGain = t.inputGain, decay = t.decay, lowDamp = t.lowDamp, highDamp = t.highDamp, mix = t.mix;
    float inputFilterBand = t.inputFilterBand, inputFilterLow = t.inputFilterLow;
    float highPassStateA = t.highPassStateA, highPassStateB = t.highPassStateB;
    float lowPassStateA = t.lowPassStateA, lowPassStateB = t.lowPassStateB;
    float preDelayTap = t.preDelayTap, diffuserTap1 = t.diffuserTap1, diffuserTap2 = t.diffuserTap2;
    float tankAllpassTapA1 = t.tankAllpassTapA1, tankAllpassTapA2 = t.tankAllpassTapA2, tankDelayTapA = t.tankDelayTapA;
    float tankAllpassTapB1 = t.tankAllpassTapB1, tankAllpassTapB2 = t.tankAllpassTapB2, tankDelayTapB = t.tankDelayTapB;
    float preDelayWrite = t.preDelayWrite, diffuserWrite1 = t.diffuserWrite1, diffuserWrite2 = t.diffuserWrite2;
    float tankAllpassWriteA1 = t.tankAllpassWriteA1, tankAllpassWriteA2 = t.tankAllpassWriteA2, branchOutA = t.branchOutA;
    float tankAllpassWriteB1 = t.tankAllpassWriteB1, tankAllpassWriteB2 = t.tankAllpassWriteB2, branchOutB = t.branchOutB;
    float tankAllpassOutA1 = t.tankAllpassOutA1, tankAllpassOutB1 = t.tankAllpassOutB1;
    float diffuserOut1 = t.diffuserOut1, diffuserOut2 = t.diffuserOut2;
    std::uint32_t w = t.writeIndex;
    float* const preDelay = t.preDelay;
    float* const diffuser1 = t.diffuser1;
    float* const diffuser2 = t.diffuser2;
    float* const allpassA1 = t.allpassA1;
    float* const allpassA2 = t.allpassA2;
    float* const allpassB1 = t.allpassB1;
    float* const allpassB2 = t.allpassB2;
    float* const delayA = t.delayA;
    float* const delayB = t.delayB;
    const float* const inL = in[0];
    const float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];

    // A glide on its fixed point stays there for the block (its target is the block's), so the five
    // are left alone once all of them have settled.
    const bool gliding = ! sameBits (flushed (r * inputGainTarget + s * inputGain), inputGain)
                         || ! sameBits (flushed (r * decayTarget + s * decay), decay)
                         || ! sameBits (flushed (r * lowDampTarget + s * lowDamp), lowDamp)
                         || ! sameBits (flushed (r * highDampTarget + s * highDamp), highDamp)
                         || ! sameBits (flushed (r * mixTarget + s * mix), mix);

    for (VstInt32 i = 0; i < frames; ++i)
    {
        if (gliding)
        {
            inputGain = flushed (r * inputGainTarget + s * inputGain);
            decay = flushed (r * decayTarget + s * decay);
            lowDamp = flushed (r * lowDampTarget + s * lowDamp);
            highDamp = flushed (r * highDampTarget + s * highDamp);
            mix = flushed (r * mixTarget + s * mix);
        }

        // Both samples of the frame are read before either output is written (in place is allowed).
        const float xL = inL[i];
        const float xR = inR[i];

        preDelay[w & kPreDelayMask] = preDelayWrite;
        diffuser1[w & kAllpassMask] = diffuserWrite1;
        diffuser2[w & kAllpassMask] = diffuserWrite2;
        allpassA1[w & kAllpassMask] = tankAllpassWriteA1;
        allpassA2[w & kAllpassMask] = tankAllpassWriteA2;
        allpassB1[w & kAllpassMask] = tankAllpassWriteB1;
        allpassB2[w & kAllpassMask] = tankAllpassWriteB2;
        delayA[w & kTankDelayMask] = branchOutA;
        delayB[w & kTankDelayMask] = branchOutB;

        preDelayWrite = clampUnit (flushed ((xL + xR) * 0.5f * inputGain));

        // Chamberlin state-variable filter, low-pass output.
        inputFilterBand = clampUnit (flushed (
            inputFilterBand + f * (preDelayTap * kInputFilterGain - kInputFilterDamping * inputFilterBand - inputFilterLow)));
        inputFilterLow = clampUnit (flushed (inputFilterLow + f * inputFilterBand));

        const float u1 = clampUnit (flushed (inputFilterLow - dg1 * diffuserTap1));
        const float o1 = clampUnit (flushed (diffuserTap1 + dg1 * u1));
        diffuserWrite1 = u1;

        const float u2 = clampUnit (flushed (diffuserOut1 - dg2 * diffuserTap2));
        diffuserOut1 = o1;
        const float o2 = clampUnit (flushed (diffuserTap2 + dg2 * u2));
        diffuserWrite2 = u2;

        const float inA = clampUnit (decay * tankDelayTapB + diffuserOut2);
        const float inB = clampUnit (decay * tankDelayTapA + diffuserOut2);
        diffuserOut2 = o2;

        {
            const float y = clampUnit (flushed (highDamp * inA + (1.0f - highDamp) * lowPassStateA));
            const float h = clampUnit (flushed (y - lowPassStateA + lowDamp * highPassStateA));
            lowPassStateA = y;
            const float uA1 = clampUnit (flushed (highPassStateA - tg1 * tankAllpassTapA1));
            highPassStateA = h;
            const float oA1 = clampUnit (flushed (tankAllpassTapA1 + tg1 * uA1));
            tankAllpassWriteA1 = uA1;
            const float uA2 = clampUnit (flushed (tankAllpassOutA1 - tg2 * tankAllpassTapA2));
            tankAllpassOutA1 = oA1;
            branchOutA = clampUnit (flushed (tankAllpassTapA2 + tg2 * uA2));
            tankAllpassWriteA2 = uA2;
        }
        {
            const float y = clampUnit (flushed (highDamp * inB + (1.0f - highDamp) * lowPassStateB));
            const float h = clampUnit (flushed (y - lowPassStateB + lowDamp * highPassStateB));
            lowPassStateB = y;
            const float uB1 = clampUnit (flushed (highPassStateB - tg1 * tankAllpassTapB1));
            highPassStateB = h;
            const float oB1 = clampUnit (flushed (tankAllpassTapB1 + tg1 * uB1));
            tankAllpassWriteB1 = uB1;
            const float uB2 = clampUnit (flushed (tankAllpassOutB1 - tg2 * tankAllpassTapB2));
            tankAllpassOutB1 = oB1;
            branchOutB = clampUnit (flushed (tankAllpassTapB2 + tg2 * uB2));
            tankAllpassWriteB2 = uB2;
        }

        outL[i] = flushed (clampUnit (xL + mix * (tankAllpassOutA1 + branchOutA)));
        outR[i] = flushed (clampUnit (xR + mix * (tankAllpassOutB1 + branchOutB)));

        preDelayTap = preDelay[(w - preDelayLength) & kPreDelayMask];
        diffuserTap1 = diffuser1[(w - diffuserLength1) & kAllpassMask];
        diffuserTap2 = diffuser2[(w - diffuserLength2) & kAllpassMask];
        tankAllpassTapA1 = allpassA1[(w - lengthA1) & kAllpassMask];
        tankAllpassTapA2 = allpassA2[(w - lengthA2) & kAllpassMask];
        tankAllpassTapB1 = allpassB1[(w - lengthB1) & kAllpassMask];
        tankAllpassTapB2 = allpassB2[(w - lengthB2) & kAllpassMask];
        tankDelayTapA = delayA[(w - delayLengthA) & kTankDelayMask];
        tankDelayTapB = delayB[(w - delayLengthB) & kTankDelayMask];
        ++w; // wraps; only its low bits are used
    }

    t.inputGain = inputGain, t.decay = decay, t.lowDamp = lowDamp, t.highDamp = highDamp, t.mix = mix;
    t.inputFilterBand = inputFilterBand, t.inputFilterLow = inputFilterLow;
    t.highPassStateA = highPassStateA, t.highPassStateB = highPassStateB;
    t.lowPassStateA = lowPassStateA, t.lowPassStateB = lowPassStateB;
    t.preDelayTap = preDelayTap, t.diffuserTap1 = diffuserTap1, t.diffuserTap2 = diffuserTap2;
    t.tankAllpassTapA1 = tankAllpassTapA1, t.tankAllpassTapA2 = tankAllpassTapA2, t.tankDelayTapA = tankDelayTapA;
    t.tankAllpassTapB1 = tankAllpassTapB1, t.tankAllpassTapB2 = tankAllpassTapB2, t.tankDelayTapB = tankDelayTapB;
    t.preDelayWrite = preDelayWrite, t.diffuserWrite1 = diffuserWrite1, t.diffuserWrite2 = diffuserWrite2;
    t.tankAllpassWriteA1 = tankAllpassWriteA1, t.tankAllpassWriteA2 = tankAllpassWriteA2, t.branchOutA = branchOutA;
    t.tankAllpassWriteB1 = tankAllpassWriteB1, t.tankAllpassWriteB2 = tankAllpassWriteB2, t.branchOutB = branchOutB;
    t.tankAllpassOutA1 = tankAllpassOutA1, t.tankAllpassOutB1 = tankAllpassOutB1;
    t.diffuserOut1 = diffuserOut1, t.diffuserOut2 = diffuserOut2;
    t.writeIndex = w;
}
