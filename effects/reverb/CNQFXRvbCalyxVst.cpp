/*
 * Runs a stereo reverb: the input is summed to mono, passed through two peaking EQ bands, a
 * low-pass, a pre-delay and four all-pass diffusers, then fed to a tank of two cross-coupled
 * halves whose delay lines are tapped for left and right. Parameter changes arrive in
 * valueChanged, which computes coefficients and publishes them through coefficients.change;
 * processAudio takes them once per call. Signal memory belongs to processAudio alone, so a clear
 * is only requested through a counter and carried out at the start of the next block.
 */
#include "effects/reverb/CNQFXRvbCalyxVst.h"

#include "effects/framework/OnePole.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// These are the row numbers of the models' parameter tables; the two orders must change together.
enum : VstInt32
{
    kPreLpf,
    kPreDelay,
    kTime,
    kHiDamp,
    kLoGain,
    kMix,
    kInput,
    kBand1,
    kBand1Fc,
    kBand1Q,
    kBand1Gain,
    kBand2,
    kBand2Fc,
    kBand2Q,
    kBand2Gain,
    kDiffusion1,
    kDiffusion2,
    kSize,
    kDiffusion,
    kBassCrossover,
    kRate,
    kDepth
};

constexpr double kPi = 3.141592653589793;
constexpr float kInterpolationOffset = 0.015625f; // 1/64 of a sample

// Lengths at 48 kHz, in the order of Coefficients::lengths; 4 and 5 are the modulated all-passes.
constexpr float kBaseLengths[CNQFXRvbCalyxVst::kNumSizedLengths] = {
    7199, 6817, 5999, 5087, 1084, 1464, 2904, 3999, 429, 4797, 3219,
    3210, 1719, 3085, 302,  569,  5850, 4311, 3405, 195,  1981, 540};
// Diffuser delays in seconds; at 48 kHz they come to about 447, 611, 173 and 229 samples, which
// fit the 1024-sample buffers.
constexpr float kInputDiffuserSeconds[4] = {0.0093125f, 0.012729167f, 0.0036041667f, 0.0047708335f};

// Indexes both Network::tank and the first eight entries of Coefficients::lengths. Entries 8 to 21
// of lengths are output taps.
enum : int
{
    kDL1,
    kDR1,
    kDL2,
    kDR2,
    kML,
    kMR,
    kAL,
    kAR
};

// Buffer sizes are powers of two, so masking replaces a modulo. The longest tank length, 7199 at
// 48 kHz and full size, stays below 8192.
constexpr std::uint32_t kPreMask = 0xFFFF;
constexpr std::uint32_t kInMask = 0x3FF;
constexpr std::uint32_t kTankMask = 0x1FFF;

// Applied to values that feed back, because a decaying tail would otherwise sink into denormal
// numbers, which many processors handle slowly.
inline float flushed (float v) noexcept
{
    return antiDenormal (v);
}
} // namespace

// All memory of the running signal. Member order matters: everything from P to the end is wiped as
// one block, so a field that must survive a clear has to stand before P.
struct CNQFXRvbCalyxVst::Network
{
    float x1, x2, y1, y2, z1, z2; // equaliser memories
    float preFilter;
    float r1, r2, r3;
    float leftShelfRegister, leftToRight, rightShelfRegister, rightToLeft;
    float leftDamp, leftShelf, rightDamp, rightShelf;
    float leftInterp, rightInterp;
    std::uint32_t phase;
    std::uint32_t writeIndex;
    float preFilterCoef, damp, dry, wet, inputGain; // smoothed
    // The last clear request carried out. It sits before P so that the wipe cannot reset it and
    // trigger another clear.
    std::uint32_t clearsSeen;

    float P[kPreMask + 1];
    float S[4][kInMask + 1];
    float tank[8][kTankMask + 1]; // DL1, DR1, DL2, DR2, ML, MR, AL, AR

    // Silences the reverb but leaves the smoothed gains and coefficients as they are, so the
    // levels do not glide in again after a clear.
    void clearRunning() noexcept
    {
        x1 = x2 = y1 = y2 = z1 = z2 = preFilter = r1 = r2 = r3 = 0.0f;
        leftShelfRegister = leftToRight = rightShelfRegister = rightToLeft = 0.0f;
        leftDamp = leftShelf = rightDamp = rightShelf = leftInterp = rightInterp = 0.0f;
        phase = 0;
        writeIndex = 0;
        std::memset (static_cast<void*> (P), 0, sizeof (Network) - offsetof (Network, P));
    }
};

// Size of the sample buffers: 65536 + 4 x 1024 + 8 x 8192 floats, or 540672 bytes.
std::size_t CNQFXRvbCalyxVst::clearedBytes() noexcept
{
    return sizeof (Network) - offsetof (Network, P);
}

// make_unique value-initialises Network, so the buffers and smoothed values start at zero. The
// defaults are applied last, once the network and the fixed diffuser lengths are in place.
CNQFXRvbCalyxVst::CNQFXRvbCalyxVst (audioMasterCallback audioMaster, const TableModelSpec& spec)
    : CNQFXTableModelVst (audioMaster, spec), net (std::make_unique<Network>())
{
    coefficients.change (
        [] (Coefficients& c)
        {
            for (int k = 0; k < 4; ++k)
                c.inputLengths[k] = static_cast<std::int32_t> (kInputDiffuserSeconds[k] * kBlockRate);
        });
    applyAllDefaults();
}

CNQFXRvbCalyxVst::~CNQFXRvbCalyxVst() = default;

// Designs one peaking band as a biquad with the feedback signs already turned, so processAudio
// only adds. The gain at the centre frequency is exactly the band's gain.
void CNQFXRvbCalyxVst::designBand (int index, Coefficients& c) const noexcept
{
    const Band& b = bands[index];
    float* out = index == 0 ? c.band1 : c.band2;
    if (! b.on)
    {
        // A switched-off band becomes a pass-through that still runs, so its memories follow the
        // signal and are current when it is switched on again.
        out[0] = 1.0f;
        out[1] = out[2] = out[3] = out[4] = 0.0f;
        return;
    }
    const double gain = std::pow (10.0, static_cast<double> (b.gainDb) / 20.0);
    const double w0 = 2.0 * kPi * b.hz / kBlockRate;
    // At Q 0.5 this equals w0, so the cap below takes effect above 0.2375 of the sample rate.
    double t = w0 / (2.0 * b.q);
    if (t > 1.49225652217865) // 0.95 x pi / 2, before tan grows without bound
        t = 1.49225652217865;
    const double k = std::tan (t);
    double n, b0, b2, c2;
    // A boost widens the numerator and a cut widens the denominator, which makes +6 dB and -6 dB
    // at the same Q exact mirror images.
    if (gain >= 1.0)
    {
        n = 1.0 / (1.0 + k);
        b0 = (1.0 + gain * k) * n;
        b2 = (1.0 - gain * k) * n;
        c2 = -(1.0 - k) * n;
    }
    else
    {
        n = 1.0 / (1.0 + k / gain);
        b0 = (1.0 + k) * n;
        b2 = (1.0 - k) * n;
        c2 = -(1.0 - k / gain) * n;
    }
    const double b1 = -2.0 * std::cos (w0) * n;
    out[0] = static_cast<float> (b0);
    out[1] = static_cast<float> (b1);
    out[2] = static_cast<float> (b2);
    out[3] = static_cast<float> (-b1);
    out[4] = static_cast<float> (c2);
}

// Builds a first-order low shelf with the decay folded in: highs pass at g, lows at g times gain.
// It depends on TIME, LO GAIN and BASS CROSSOVER, and each of them calls it again, so their order
// of arrival does not matter.
void CNQFXRvbCalyxVst::designShelf (Coefficients& c) const noexcept
{
    const double g = c.decay;
    // With decay 0.7646 and +6 dB the product would be about 1.53, so the gain is cut to 0.99 /
    // 0.7646, about 1.295.
    double gain = std::pow (10.0, static_cast<double> (loGainDb) / 20.0);
    // The bass may decay no slower than 0.99 per pass, or the loop would ring on.
    if (gain * g > 0.99)
        gain = 0.99 / g;
    const double a = crossoverTangent;
    double n, b0, b1, sc;
    if (gain >= 1.0)
    {
        n = 1.0 / (1.0 + a);
        b0 = (1.0 + gain * a) * n;
        b1 = (1.0 - gain * a) * n;
        sc = (1.0 - a) * n;
    }
    else
    {
        n = 1.0 / (1.0 + a / gain);
        b0 = (1.0 + a) * n;
        b1 = (1.0 - a) * n;
        sc = (1.0 - a / gain) * n;
    }
    c.shelfB0 = static_cast<float> (g * b0);
    c.shelfB1 = static_cast<float> (-g * b1);
    c.shelfC = static_cast<float> (sc);
}

// Fixed lengths are cut to whole samples: 7199 at size 0.64 and 48 kHz gives 4607. The two
// modulated ones keep their fraction, because they are read between samples.
void CNQFXRvbCalyxVst::updateSizeLengths (Coefficients& c) const noexcept
{
    const double scale = static_cast<double> (sizeFactor) * (kBlockRate / 48000.0);
    for (int k = 0; k < kNumSizedLengths; ++k)
        c.lengths[k] = static_cast<std::int32_t> (kBaseLengths[k] * scale);
    c.modulatedLengthLeft = static_cast<float> (kBaseLengths[kML] * scale - kInterpolationOffset);
    c.modulatedLengthRight = static_cast<float> (kBaseLengths[kMR] * scale - kInterpolationOffset);
}

// Updates the stored setting, then whatever coefficients depend on it. Values named Target are
// approached gradually by processAudio; the others apply as soon as they are taken.
void CNQFXRvbCalyxVst::valueChanged (VstInt32 index, std::int32_t v) noexcept
{
    if (index < 0 || index >= kNumSizedLengths)
        return;
    const float n = stepToNormalized (v, spec().records[index].steps, 0);
    coefficients.change (
        [&] (Coefficients& c)
        {
            switch (index)
            {
                case kPreLpf:
                {
                    // The coefficient of a one-pole low-pass at 50 Hz, the darkest setting;
                    // squaring n gives finer steps near it.
                    const auto c50 = static_cast<float> (1.0 - std::exp (-2.0 * kPi * 50.0 / getSampleRateValue()));
                    c.preFilterTarget = static_cast<float> (denormalizeInRange (n * n, c50, 0.99f));
                    break;
                }
                case kPreDelay:
                    // At 48 kHz the longest setting, 1360 ms, is 65280 samples and just fits the
                    // 65536 of P.
                    c.preDelayLength = static_cast<std::int32_t> (static_cast<float> (v) / 1000.0f * kBlockRate);
                    break;
                case kTime:
                {
                    // Decay runs from 0.01 to 0.99, so it never reaches 1. The second tank
                    // all-pass follows it between 0.25 and 0.5: n = 0.77 gives decay 0.7646 and
                    // diffusion 0.5.
                    c.decay = 0.98f * n + 0.01f;
                    const float d2 = c.decay + 0.15f;
                    c.secondDiffusion = d2 < 0.25f ? 0.25f : (d2 > 0.5f ? 0.5f : d2);
                    designShelf (c);
                    break;
                }
                case kHiDamp: c.dampTarget = 0.99f * n; break;
                case kLoGain:
                    loGainDb = static_cast<float> (v) * 0.1f;
                    designShelf (c);
                    break;
                case kMix:
                {
                    // The two branches meet at m = 0.5 with wet and dry both 0.75, so the
                    // crossfade has no jump. A MIX of 48 gives m = 0.2304, wet 0.3456 and dry
                    // 0.8848.
                    const float m = n * n;
                    if (m < 0.5f)
                    {
                        c.wetTarget = 1.5f * m;
                        c.dryTarget = 0.5f * (2.0f - m);
                    }
                    else
                    {
                        c.wetTarget = 0.5f * (m + 1.0f);
                        c.dryTarget = 1.5f * (1.0f - m);
                    }
                    break;
                }
                case kInput: c.inputGainTarget = n; break;
                case kBand1:
                case kBand2:
                    bands[index == kBand1 ? 0 : 1].on = v != 0;
                    designBand (index == kBand1 ? 0 : 1, c);
                    break;
                case kBand1Fc:
                case kBand2Fc:
                    bands[index == kBand1Fc ? 0 : 1].hz = static_cast<float> (calyxFrequencyHz (v));
                    designBand (index == kBand1Fc ? 0 : 1, c);
                    break;
                case kBand1Q:
                case kBand2Q:
                    bands[index == kBand1Q ? 0 : 1].q = static_cast<float> (v) * 0.1f;
                    designBand (index == kBand1Q ? 0 : 1, c);
                    break;
                case kBand1Gain:
                case kBand2Gain:
                    bands[index == kBand1Gain ? 0 : 1].gainDb = static_cast<float> (v) * 0.1f;
                    designBand (index == kBand1Gain ? 0 : 1, c);
                    break;
                case kDiffusion1: c.g1 = 0.8f * n; break;
                case kDiffusion2: c.g2 = 0.8f * n; break;
                case kSize:
                    sizeFactor = static_cast<float> (v) / 100.0f;
                    updateSizeLengths (c);
                    break;
                case kDiffusion: c.tankDiffusion = -0.8f * n; break;
                case kBassCrossover:
                    crossoverHz = static_cast<float> (calyxFrequencyHz (v));
                    crossoverTangent = static_cast<float> (std::tan (crossoverHz * 2.0 * kPi / kBlockRate * 0.5));
                    designShelf (c);
                    break;
                case kRate:
                    rateHz = calyxRateHz (v);
                    // A full LFO cycle is 2^32 phase steps, so 1 Hz at 48 kHz adds 89478 per
                    // sample.
                    c.lfoIncrement = static_cast<std::uint32_t> (
                        static_cast<std::int64_t> (static_cast<double> (rateHz) * 2.0 / kBlockRate * 2147483648.0));
                    break;
                // The LFO shape peaks at half of this, so full depth moves the delay by 10 samples
                // either way at 48 kHz.
                case kDepth: c.depth = n * 20.0f * kBlockRate / 48000.0f; break;
                default: break;
            }
        });
}

// Touches no signal memory, so it cannot collide with a block in progress. Several requests before
// the next block lead to a single clear.
void CNQFXRvbCalyxVst::clearSignalState() noexcept
{
    clearRequests.fetch_add (1, std::memory_order_release);
}

void CNQFXRvbCalyxVst::processAudio (float** in, float** out, VstInt32 frames) noexcept
{
    Network& s = *net;
    const std::uint32_t clears = clearRequests.load (std::memory_order_acquire);
    if (clears != s.clearsSeen)
    {
        s.clearsSeen = clears;
        s.clearRunning();
    }
    const Coefficients& c = coefficients.take();
    // Checked after the clear and the coefficients are taken, so both happen even on a call
    // without buffers, which leaves the outputs unwritten.
    if (in[0] == nullptr || in[1] == nullptr || out[0] == nullptr || out[1] == nullptr)
        return;

    const float k = liveBlock()->smoothingCoefficient();
    // Unsigned wrap-around makes this work when w is smaller than the length: w = 5, length 7199
    // and mask 8191 give slot 998.
    const auto at = [] (std::uint32_t w, std::int32_t length, std::uint32_t mask) noexcept
    { return (w - static_cast<std::uint32_t> (length)) & mask; };
    float* const DL1 = s.tank[kDL1];
    float* const DR1 = s.tank[kDR1];
    float* const DL2 = s.tank[kDL2];
    float* const DR2 = s.tank[kDR2];
    float* const ML = s.tank[kML];
    float* const MR = s.tank[kMR];
    float* const AL = s.tank[kAL];
    float* const AR = s.tank[kAR];
    const std::int32_t* len = c.lengths;

    for (VstInt32 i = 0; i < frames; ++i)
    {
        s.preFilterCoef = onePoleStep (s.preFilterCoef, c.preFilterTarget, k);
        s.damp = onePoleStep (s.damp, c.dampTarget, k);
        s.dry = onePoleStep (s.dry, c.dryTarget, k);
        s.wet = onePoleStep (s.wet, c.wetTarget, k);
        s.inputGain = onePoleStep (s.inputGain, c.inputGainTarget, k);

        // Both inputs are read before either output is written, so input and output may share
        // buffers.
        const float L = in[0][i];
        const float R = in[1][i];
        const std::uint32_t w = s.writeIndex;

        const float x = (L + R) * s.inputGain * 0.5f;
        // y1 and y2 serve as the output memory of band 1 and the input memory of band 2, so they
        // may shift only after z is computed.
        const float y = flushed (c.band1[0] * x + c.band1[1] * s.x1 + c.band1[2] * s.x2 + c.band1[3] * s.y1 + c.band1[4] * s.y2);
        s.x2 = s.x1;
        s.x1 = x;
        const float z = flushed (c.band2[0] * y + c.band2[1] * s.y1 + c.band2[2] * s.y2 + c.band2[3] * s.z1 + c.band2[4] * s.z2);
        s.y2 = s.y1;
        s.y1 = y;
        s.z2 = s.z1;
        s.z1 = z;

        s.preFilter = flushed (s.preFilter - s.preFilterCoef * s.preFilter + s.preFilterCoef * z);
        // Written before the pre-delay is read, so a pre-delay of 0 yields this very sample and
        // not one 65536 samples old.
        s.P[w & kPreMask] = s.preFilter;

        // Four input diffusers with one-sample registers between them.
        float t = s.S[0][at (w, c.inputLengths[0], kInMask)];
        float u = flushed (s.P[at (w, c.preDelayLength, kPreMask)] + c.g1 * t);
        s.S[0][w & kInMask] = u;
        const float r1 = t - c.g1 * u;

        t = s.S[1][at (w, c.inputLengths[1], kInMask)];
        u = flushed (s.r1 + c.g1 * t);
        s.S[1][w & kInMask] = u;
        const float r2 = t - c.g1 * u;

        t = s.S[2][at (w, c.inputLengths[2], kInMask)];
        u = flushed (s.r2 + c.g2 * t);
        s.S[2][w & kInMask] = u;
        const float r3 = t - c.g2 * u;

        t = s.S[3][at (w, c.inputLengths[3], kInMask)];
        u = flushed (s.r3 + c.g2 * t);
        s.S[3][w & kInMask] = u;
        const float d = t - c.g2 * u;
        // Stored only after all four stages have run, so each stage sees its predecessor's output
        // from the previous sample.
        s.r1 = r1;
        s.r2 = r2;
        s.r3 = r3;

        // Parabolic LFO; the right half runs a quarter cycle behind.
        s.phase += c.lfoIncrement;
        // Reading the phase as signed and scaling by 2^-31 gives -1 to 1. The parabola is zero at
        // both ends, so the wrap makes no step.
        const float p = static_cast<float> (static_cast<std::int32_t> (s.phase)) * 4.656612873077393e-10f;
        const float q = static_cast<float> (static_cast<std::int32_t> (s.phase - 0x40000000u)) * 4.656612873077393e-10f;
        const float mL = (p * std::fabs (p) - p) * 2.0f * c.depth;
        const float mR = (q * std::fabs (q) - q) * 2.0f * c.depth;

        float leftOut, rightOut;
        {
            // The delay is split into n whole samples and a fraction e for an all-pass
            // interpolator. The offset keeps e at 1/64 or more, so a stays at or below 63/65 and
            // the recursion is stable. A length of 1084 without modulation gives n = 1083 and e =
            // 0.984375.
            const float D = mL + c.modulatedLengthLeft - kInterpolationOffset;
            const auto n = static_cast<std::int32_t> (D);
            const float e = D - static_cast<float> (n) + kInterpolationOffset;
            const float a = (1.0f - e) / (1.0f + e);
            const float mr = (ML[at (w, n, kTankMask)] - s.leftInterp) * a + ML[at (w, n + 1, kTankMask)];
            s.leftInterp = mr;
            const float uu = flushed (s.rightToLeft + d + c.tankDiffusion * mr);
            ML[w & kTankMask] = uu;
            DL1[w & kTankMask] = mr - c.tankDiffusion * uu;
            const float h0 = DL1[at (w, len[kDL1], kTankMask)];
            const float h = flushed ((s.leftDamp - h0) * s.damp + h0);
            // Needs the previous damped and shelved values, so both memories are updated after it.
            // The shelf already carries one factor of decay; the second is applied at the end of
            // DL2.
            const float sh = flushed (c.shelfB1 * s.leftDamp + c.shelfB0 * h + c.shelfC * s.leftShelf);
            s.leftDamp = h;
            s.leftShelf = sh;
            const float ta = AL[at (w, len[kAL], kTankMask)];
            const float ua = flushed (s.leftShelfRegister + c.secondDiffusion * ta);
            AL[w & kTankMask] = ua;
            DL2[w & kTankMask] = ta - c.secondDiffusion * ua;
            s.leftShelfRegister = sh;
            leftOut = flushed (DL2[at (w, len[kDL2], kTankMask)] * c.decay);
        }
        {
            // Mirrors the left half with its own lengths and LFO phase. It reads leftToRight from
            // the previous sample, not the leftOut just computed, which keeps the halves
            // symmetric.
            const float D = mR + c.modulatedLengthRight - kInterpolationOffset;
            const auto n = static_cast<std::int32_t> (D);
            const float e = D - static_cast<float> (n) + kInterpolationOffset;
            const float a = (1.0f - e) / (1.0f + e);
            const float mr = (MR[at (w, n, kTankMask)] - s.rightInterp) * a + MR[at (w, n + 1, kTankMask)];
            s.rightInterp = mr;
            const float uu = flushed (d + s.leftToRight + c.tankDiffusion * mr);
            MR[w & kTankMask] = uu;
            DR1[w & kTankMask] = mr - c.tankDiffusion * uu;
            const float h0 = DR1[at (w, len[kDR1], kTankMask)];
            const float h = flushed ((s.rightDamp - h0) * s.damp + h0);
            const float sh = flushed (c.shelfB1 * s.rightDamp + c.shelfB0 * h + c.shelfC * s.rightShelf);
            s.rightDamp = h;
            s.rightShelf = sh;
            const float ta = AR[at (w, len[kAR], kTankMask)];
            const float ua = flushed (s.rightShelfRegister + c.secondDiffusion * ta);
            AR[w & kTankMask] = ua;
            DR2[w & kTankMask] = ta - c.secondDiffusion * ua;
            s.rightShelfRegister = sh;
            rightOut = flushed (DR2[at (w, len[kDR2], kTankMask)] * c.decay);
        }
        // Each half's output enters the other on the next sample, closing the loop through both
        // halves.
        s.leftToRight = leftOut;
        s.rightToLeft = rightOut;

        const float wetScale = 0.6f * s.wet;
        // Left adds taps of the right half's delays and subtracts taps of the left half's, and
        // right does the reverse. With different tap lengths this makes a stereo tail from the
        // mono input.
        const float left = DR1[at (w, len[8], kTankMask)] + DR1[at (w, len[9], kTankMask)] + DR2[at (w, len[10], kTankMask)]
                           - DL1[at (w, len[11], kTankMask)] - DL2[at (w, len[12], kTankMask)]
                           - AR[at (w, len[13], kTankMask)] - AL[at (w, len[14], kTankMask)];
        const float right = DL1[at (w, len[15], kTankMask)] + DL1[at (w, len[16], kTankMask)] + DL2[at (w, len[17], kTankMask)]
                            - DR1[at (w, len[18], kTankMask)] - DR2[at (w, len[19], kTankMask)]
                            - AL[at (w, len[20], kTankMask)] - AR[at (w, len[21], kTankMask)];
        out[0][i] = clampUnit (L * s.dry + wetScale * left);
        out[1][i] = clampUnit (R * s.dry + wetScale * right);
        // One counter serves all buffers; its wrap at 2^32 is harmless because every buffer size
        // divides it.
        s.writeIndex = w + 1u;
    }
}
