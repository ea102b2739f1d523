/*
 * Turns the input into eight delayed copies with a fixed end, one sample at a time, through the
 * registers and ring buffers of Network. valueChanged converts a parameter step into targets and
 * hands them over; processAudio takes one set per block, smooths the input gain and both filter
 * coefficients, and runs the signal. Clear and restart requests travel as counters, so after
 * construction only the audio routine touches Network.
 */
#include "effects/reverb/CNQFXRvbGateVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/ModelRecords.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<7> kTable = []
{
    ModelTable<7> t;
    // The text factor 5 must match step * 5 in valueChanged: the default 13 means 65 ms. Rows must
    // also keep the order of the parameter enum.
    t.add (makeRecord ("TIME", "ms", 0, 100, 1.0f, 100.0f, 13.0f, 0, 0, 0), textRule (ValueFormat::scaled, 5));
    t.add (makeRecord ("LO DAMP", "", 0, 101, 0.0f, 100.0f, 31.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("HI DAMP", "", 0, 101, 0.0f, 100.0f, 26.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("PRE DELAY", "ms", 4, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0), textRule (ValueFormat::integer));
    t.add (makeRecord ("SHAPE", "", 1, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0), textRule (ValueFormat::choicePlusOne));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 28.0f, 0, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    return t;
}();
const TableModelSpec kSpec {
    .displayName = "GATE",
    .uniqueId = makeFourCC ('R', 'G', 'A', 'T'),
    .records = kTable.records.data(),
    .texts = kTable.texts.data(),
    .numParameters = 7,
    .numProgramParameters = 6,
};

enum : VstInt32
{
    kTime,
    kLoDamp,
    kHiDamp,
    kPreDelay,
    kShape,
    kMix,
    kInput
};

constexpr double kTwoPi = 6.283185307179586;

// Where the eight taps sit as fractions of a second per ms of TIME: the longest is TIME itself.
constexpr float kTapFractions[8] = {0.000315465f, 0.0005f,      0.00063093f,  0.000732487f,
                                    0.000815465f, 0.000885622f, 0.000946395f, 0.001f};
// The two envelopes: flat at -18 dB, or rising from -38 dB by 4 dB per tap.
constexpr float kFlatWeight = 0.125892535f;
constexpr float kRisingWeights[8] = {0.0125892181f, 0.0199525375f, 0.0316227712f, 0.0501186922f,
                                     0.0794327334f, 0.125892535f,  0.199526221f,  0.316227704f};

constexpr float kAllpassGain[4] = {0.4014892578125f, 0.416656494140625f, 0.33331298828125f, 0.31060791015625f};
constexpr std::uint32_t kAllpassLength[4] = {497, 1230, 745, 993}; // samples at every rate

// Ring sizes less one: 8192 and 65536 are powers of two, so a mask does the work of a modulo.
constexpr std::uint32_t kShortMask = 0x1FFF;
constexpr std::uint32_t kLongMask = 0xFFFF;

inline float flushed (float v) noexcept
{
    return antiDenormal (v);
}
} // namespace

// The three arrays must stay last and together, because clearRunning and clearedBytes treat
// everything from preDelay to the end of the struct as signal memory. A field placed after them
// would be zeroed with them.
struct CNQFXRvbGateVst::Network
{
    float inputGain, hpCoef, lpCoef; // smoothed
    float hpGain;                     // (1 + hpCoef) / 2 of the previous sample
    float hpMemory, lpMemory;
    float allpassIn;   // the pre-delayed sample for the next sample
    float z[4];        // the delayed all-pass values
    float taps[8];
    float filtered;    // written into the pre-delay at the next sample
    float e[4];        // all-pass line inputs written at the next sample
    float secondOut;   // the second all-pass output, written into the long line at the next sample
    float tapSum;
    std::uint32_t writeIndex;
    std::uint32_t clearsSeen, restartsSeen;

    float preDelay[kShortMask + 1];
    float allpass[4][kShortMask + 1];
    float longLine[kLongMask + 1];

    // Leaves the smoothed coefficients, hpGain and the seen counters alone, so a clear drops the
    // sound without restarting the ramps.
    void clearRunning() noexcept
    {
        hpMemory = lpMemory = allpassIn = filtered = secondOut = tapSum = 0.0f;
        for (int k = 0; k < 4; ++k)
            z[k] = e[k] = 0.0f;
        for (float& t : taps)
            t = 0.0f;
        writeIndex = 0;
        std::memset (static_cast<void*> (preDelay), 0, sizeof (Network) - offsetof (Network, preDelay));
    }
};

// (8192 + 4 * 8192 + 65536) floats of four bytes come to 425984 bytes.
std::size_t CNQFXRvbGateVst::clearedBytes() noexcept
{
    return sizeof (Network) - offsetof (Network, preDelay);
}

// make_unique value-initialises Network, so its registers, lines and counters start at zero. The
// defaults are applied in this body because the base constructor runs before targets exists and
// before virtual calls reach this class.
CNQFXRvbGateVst::CNQFXRvbGateVst (audioMasterCallback audioMaster)
    : CNQFXTableModelVst (audioMaster, kSpec), net (std::make_unique<Network>())
{
    applyAllDefaults();
}

CNQFXRvbGateVst::~CNQFXRvbGateVst() = default;

const TableModelSpec& CNQFXRvbGateVst::description() noexcept
{
    return kSpec;
}

void CNQFXRvbGateVst::valueChanged (VstInt32 index, std::int32_t v) noexcept
{
    if (index < 0 || index >= kSpec.numParameters)
        return;
    const float n = stepToNormalized (v, kTable.records[index].steps, 0);
    const float fn = kBlockRate;
    targets.change (
        [&] (Targets& t)
        {
            switch (index)
            {
                case kTime:
                {
                    // Held to the record's 1..100 for the taps, so the product can neither overflow
                    // nor reach beyond the long line; the stored value stays as given.
                    const std::int32_t step = v < 1 ? 1 : (v > 100 ? 100 : v);
                    // Step 13 gives 65 ms: the last tap sits 65 ms back, the first 65 *
                    // 0.000315465 s, about 20.5 ms.
                    const auto ms = static_cast<float> (step * 5);
                    for (int j = 0; j < 8; ++j)
                        t.tapDelays[j] = static_cast<std::int32_t> ((ms * kTapFractions[j]) * fn);
                    break;
                }
                case kLoDamp:
                    // Both range ends are pole coefficients, exp(-2 pi f / rate), for corners of
                    // 1000 Hz and 1 Hz; at 48 kHz they would be about 0.877 and 0.9999.
                    t.hpCoefTarget = static_cast<float> (denormalizeInRange (
                        taperOneMinusSquare (n), static_cast<float> (std::exp (-kTwoPi * 1000.0 / fn)),
                        static_cast<float> (std::exp (-kTwoPi * 1.0 / fn))));
                    break;
                case kHiDamp:
                    t.lpCoefTarget = static_cast<float> (denormalizeInRange (
                        taperInverseComplementSquared (n), 0.0f, static_cast<float> (std::exp (-kTwoPi * 500.0 / fn))));
                    break;
                case kPreDelay:
                {
                    // Held to the record's 0..100 ms for the line (8192 samples); the stored value stays.
                    const std::int32_t ms = v < 0 ? 0 : (v > 100 ? 100 : v);
                    t.preDelayLength = static_cast<std::int32_t> (static_cast<float> (ms) / 1000.0f * fn);
                    break;
                }
                case kShape:
                    // A value outside 0..1 takes the nearer envelope.
                    for (int j = 0; j < 8; ++j)
                        t.weights[j] = v >= 1 ? kRisingWeights[j] : kFlatWeight;
                    break;
                case kMix:
                    t.dryGain = 1.0f - n * n;
                    t.wetGain = taperInverseComplementSquared (n);
                    break;
                case kInput: t.inputGainTarget = n * n; break;
                default: break;
            }
        });
}

void CNQFXRvbGateVst::loadDefaults() noexcept
{
    // The zero gain target goes out before the restart count, so a block that sees the count no
    // longer aims for the old gain. The smoothed values then ramp up from zero.
    targets.change ([] (Targets& t) { t.inputGainTarget = 0.0f; });
    restartRequests.fetch_add (1, std::memory_order_release);
    CNQFXTableModelVst::loadDefaults();
}

void CNQFXRvbGateVst::clearSignalState() noexcept
{
    // A count rather than a flag: several requests before the next block lead to one clear, and
    // the audio side need not write anything back.
    clearRequests.fetch_add (1, std::memory_order_release);
}

void CNQFXRvbGateVst::processAudio (float** in, float** out, VstInt32 frames) noexcept
{
    Network& g = *net;
    const std::uint32_t restarts = restartRequests.load (std::memory_order_acquire);
    if (restarts != g.restartsSeen)
    {
        g.restartsSeen = restarts;
        g.inputGain = g.hpCoef = g.lpCoef = g.hpGain = 0.0f;
    }
    const std::uint32_t clears = clearRequests.load (std::memory_order_acquire);
    if (clears != g.clearsSeen)
    {
        g.clearsSeen = clears;
        g.clearRunning();
    }
    const Targets& p = targets.take();
    if (in[0] == nullptr || in[1] == nullptr || out[0] == nullptr || out[1] == nullptr)
        return;

    const float k = liveBlock()->smoothingCoefficient();
    for (VstInt32 i = 0; i < frames; ++i)
    {
        g.inputGain = onePoleStep (g.inputGain, p.inputGainTarget, k);
        g.hpCoef = onePoleStep (g.hpCoef, p.hpCoefTarget, k);
        g.lpCoef = onePoleStep (g.lpCoef, p.lpCoefTarget, k);

        const float L = in[0][i];
        const float R = in[1][i];

        const std::uint32_t w = g.writeIndex;
        // Results of the previous sample enter the lines first. Together with the reads at the end
        // of the loop this adds two samples to a line's length: the all-pass of 497 feeds back
        // after 499.
        g.preDelay[w & kShortMask] = g.filtered;
        for (int a = 0; a < 4; ++a)
            g.allpass[a][w & kShortMask] = g.e[a];
        g.longLine[w & kLongMask] = g.secondOut;

        const float x = clampUnit ((L + R) * g.inputGain);
        const float lp = clampUnit (flushed (x + (g.lpMemory - x) * g.lpCoef));
        // lpMemory still holds the previous low-pass output here, which is also the high-pass's
        // previous input, so both memories may be updated only after this line.
        const float hp = clampUnit (flushed ((lp - g.lpMemory) * g.hpGain + g.hpMemory * g.hpCoef));
        g.lpMemory = lp;
        g.hpMemory = hp;
        g.filtered = hp;
        g.hpGain = (g.hpCoef + 1.0f) * 0.5f;

        const float g1 = kAllpassGain[0], g2 = kAllpassGain[1], g3 = kAllpassGain[2], g4 = kAllpassGain[3];
        g.e[0] = clampUnit (flushed (g.allpassIn - g1 * g.z[0]));
        const float y1 = clampUnit (flushed (g1 * g.e[0] + g.z[0]));
        g.e[1] = clampUnit (flushed (y1 - g2 * g.z[1]));
        g.secondOut = clampUnit (flushed (g2 * g.e[1] + g.z[1]));
        // The wet signal becomes stereo only here: both all-passes get the same tap sum, and their
        // different lengths and gains make the outputs differ.
        g.e[2] = clampUnit (flushed (g.tapSum - g3 * g.z[2]));
        const float yL = clampUnit (flushed (g3 * g.e[2] + g.z[2]));
        g.e[3] = clampUnit (flushed (g.tapSum - g4 * g.z[3]));
        const float yR = clampUnit (flushed (g4 * g.e[3] + g.z[3]));

        float sum = 0.0f;
        for (int j = 0; j < 8; ++j)
            sum += g.taps[j] * p.weights[j];
        // The flat weights add up to about 1.007, so full-scale taps can just reach the clamp; the
        // rising ones add up to about 0.835.
        g.tapSum = clampUnit (sum);

        out[0][i] = clampUnit (L * p.dryGain + yL * p.wetGain);
        out[1][i] = clampUnit (R * p.dryGain + yR * p.wetGain);

        // Read now for use in the next sample. The unsigned difference may wrap, and the mask
        // still finds the right slot: w = 10 with a length of 4800 gives 3402, which is 4800 slots
        // back around the ring.
        g.allpassIn = g.preDelay[(w - static_cast<std::uint32_t> (p.preDelayLength)) & kShortMask];
        for (int a = 0; a < 4; ++a)
            g.z[a] = g.allpass[a][(w - kAllpassLength[a]) & kShortMask];
        for (int j = 0; j < 8; ++j)
            g.taps[j] = g.longLine[(w - static_cast<std::uint32_t> (p.tapDelays[j])) & kLongMask];
        // Left unmasked: it wraps at 2^32, a multiple of both ring sizes, so the positions run on
        // without a jump.
        g.writeIndex = w + 1u;
    }
}
