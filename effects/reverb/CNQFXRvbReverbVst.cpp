#include "effects/reverb/CNQFXRvbReverbVst.h"

#include "effects/framework/OnePole.h"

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

    for (VstInt32 i = 0; i < frames; ++i)
    {
        if (gliding)
        {
            t.inputGain = onePoleStep (t.inputGain, p.inputGainTarget, s);
            t.decay = onePoleStep (t.decay, p.decayTarget, s);
            t.lowDamp = onePoleStep (t.lowDamp, p.lowDampTarget, s);
            t.highDamp = onePoleStep (t.highDamp, p.highDampTarget, s);
            t.mix = onePoleStep (t.mix, p.mixTarget, s);
        }

        // Both samples of the frame are read before either output is written (in place is allowed).
        const float xL = in[0][i];
        const float xR = in[1][i];

        const std::uint32_t w = t.writeIndex;
        t.preDelay[w & kPreDelayMask] = t.preDelayWrite;
        t.diffuser1[w & kAllpassMask] = t.diffuserWrite1;
        t.diffuser2[w & kAllpassMask] = t.diffuserWrite2;
        t.allpassA1[w & kAllpassMask] = t.tankAllpassWriteA1;
        t.allpassA2[w & kAllpassMask] = t.tankAllpassWriteA2;
        t.allpassB1[w & kAllpassMask] = t.tankAllpassWriteB1;
        t.allpassB2[w & kAllpassMask] = t.tankAllpassWriteB2;
        t.delayA[w & kTankDelayMask] = t.branchOutA;
        t.delayB[w & kTankDelayMask] = t.branchOutB;

        t.preDelayWrite = clampUnit (flushed ((xL + xR) * 0.5f * t.inputGain));

        // Chamberlin state-variable filter, low-pass output.
        t.inputFilterBand = clampUnit (flushed (
            t.inputFilterBand + f * (t.preDelayTap * kInputFilterGain - kInputFilterDamping * t.inputFilterBand - t.inputFilterLow)));
        t.inputFilterLow = clampUnit (flushed (t.inputFilterLow + f * t.inputFilterBand));

        const float u1 = clampUnit (flushed (t.inputFilterLow - dg1 * t.diffuserTap1));
        const float o1 = clampUnit (flushed (t.diffuserTap1 + dg1 * u1));
        t.diffuserWrite1 = u1;

        const float u2 = clampUnit (flushed (t.diffuserOut1 - dg2 * t.diffuserTap2));
        t.diffuserOut1 = o1;
        const float o2 = clampUnit (flushed (t.diffuserTap2 + dg2 * u2));
        t.diffuserWrite2 = u2;

        const float inA = clampUnit (t.decay * t.tankDelayTapB + t.diffuserOut2);
        const float inB = clampUnit (t.decay * t.tankDelayTapA + t.diffuserOut2);
        t.diffuserOut2 = o2;

        {
            const float y = clampUnit (flushed (t.highDamp * inA + (1.0f - t.highDamp) * t.lowPassStateA));
            const float h = clampUnit (flushed (y - t.lowPassStateA + t.lowDamp * t.highPassStateA));
            t.lowPassStateA = y;
            const float uA1 = clampUnit (flushed (t.highPassStateA - tg1 * t.tankAllpassTapA1));
            t.highPassStateA = h;
            const float oA1 = clampUnit (flushed (t.tankAllpassTapA1 + tg1 * uA1));
            t.tankAllpassWriteA1 = uA1;
            const float uA2 = clampUnit (flushed (t.tankAllpassOutA1 - tg2 * t.tankAllpassTapA2));
            t.tankAllpassOutA1 = oA1;
            t.branchOutA = clampUnit (flushed (t.tankAllpassTapA2 + tg2 * uA2));
            t.tankAllpassWriteA2 = uA2;
        }
        {
            const float y = clampUnit (flushed (t.highDamp * inB + (1.0f - t.highDamp) * t.lowPassStateB));
            const float h = clampUnit (flushed (y - t.lowPassStateB + t.lowDamp * t.highPassStateB));
            t.lowPassStateB = y;
            const float uB1 = clampUnit (flushed (t.highPassStateB - tg1 * t.tankAllpassTapB1));
            t.highPassStateB = h;
            const float oB1 = clampUnit (flushed (t.tankAllpassTapB1 + tg1 * uB1));
            t.tankAllpassWriteB1 = uB1;
            const float uB2 = clampUnit (flushed (t.tankAllpassOutB1 - tg2 * t.tankAllpassTapB2));
            t.tankAllpassOutB1 = oB1;
            t.branchOutB = clampUnit (flushed (t.tankAllpassTapB2 + tg2 * uB2));
            t.tankAllpassWriteB2 = uB2;
        }

        out[0][i] = flushed (clampUnit (xL + t.mix * (t.tankAllpassOutA1 + t.branchOutA)));
        out[1][i] = flushed (clampUnit (xR + t.mix * (t.tankAllpassOutB1 + t.branchOutB)));

        t.preDelayTap = t.preDelay[(w - static_cast<std::uint32_t> (p.preDelayLength)) & kPreDelayMask];
        t.diffuserTap1 = t.diffuser1[(w - static_cast<std::uint32_t> (voice.diffuserLength1)) & kAllpassMask];
        t.diffuserTap2 = t.diffuser2[(w - static_cast<std::uint32_t> (voice.diffuserLength2)) & kAllpassMask];
        t.tankAllpassTapA1 = t.allpassA1[(w - static_cast<std::uint32_t> (voice.tankAllpassLengthA1)) & kAllpassMask];
        t.tankAllpassTapA2 = t.allpassA2[(w - static_cast<std::uint32_t> (voice.tankAllpassLengthA2)) & kAllpassMask];
        t.tankAllpassTapB1 = t.allpassB1[(w - static_cast<std::uint32_t> (voice.tankAllpassLengthB1)) & kAllpassMask];
        t.tankAllpassTapB2 = t.allpassB2[(w - static_cast<std::uint32_t> (voice.tankAllpassLengthB2)) & kAllpassMask];
        t.tankDelayTapA = t.delayA[(w - static_cast<std::uint32_t> (voice.tankDelayLengthA)) & kTankDelayMask];
        t.tankDelayTapB = t.delayB[(w - static_cast<std::uint32_t> (voice.tankDelayLengthB)) & kTankDelayMask];
        t.writeIndex = w + 1u; // wraps; only its low bits are used
    }
}
