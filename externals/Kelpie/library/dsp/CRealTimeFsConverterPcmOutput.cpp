/*
 * Converts blocks between two sample rates with up to two stages, a decimator for very high input
 * rates and an interpolator for the gap that remains. Setting a new pair of rates stores it and
 * replans, which designs the stages needed and sets one flag for each. Processing and latency then
 * follow those flags alone to choose their path.
 */
#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"

#include "externals/Kelpie/library/dsp/CDecimationFilter.h"
#include "externals/Kelpie/library/dsp/CFsCwInterpolation.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"

namespace
{
// Decimation rows by input rate, then the interpolator rows by intermediate and output rate.
struct DecimationPlan
{
    unsigned minRate;
    int taps;
    unsigned factor;
    // Base-2 logarithm of factor, used to work out the rate after decimation: 11289600 >> 6 =
    // 176400.
    unsigned shift;
};
// Rows must stay in falling order of minRate because replan takes the first match; with the last
// row in front, 11289600 would be divided by 16 only. The minimum rate of each row comes down to
// 176400.
constexpr DecimationPlan decimationPlans[] = {
    { 11289600, 289, 64, 6 },
    { 5644800, 145, 32, 5 },
    { 2822400, 73, 16, 4 },
};

struct InterpolationPlan
{
    unsigned phases, taps, cutoff;
};

// r is the rate entering the interpolator and o the output rate. Phases halve as r doubles, so the
// rate the filter is designed at stays level: 16 * 44100 = 8 * 88200 = 4 * 176400 = 705600. An
// output at or below the threshold r has passed gets the 22000 cutoff and the longer filter.
InterpolationPlan interpolationPlan (unsigned r, unsigned o) noexcept
{
    if (r > 96000)
        return o > 96000 ? InterpolationPlan { 4, 96, 40000 } : InterpolationPlan { 4, 384, 22000 };
    if (r > 48000)
        return o > 48000 ? InterpolationPlan { 8, 192, 30000 } : InterpolationPlan { 8, 384, 22000 };
    return { 16, 384, 22000 };
}

constexpr double interpolatorAttenuationDb = 85.0;
constexpr double decimatorAttenuationDb = 82.0;
constexpr unsigned decimatorCutoffHz = 60000;
// Half modulation is full scale: every path from DSD rates doubles the level.
constexpr double decimatorGainDb = 6.020599913279624;
} // namespace

CRealTimeFsConverterPcmOutput::CRealTimeFsConverterPcmOutput (int channelCount) : channels (channelCount)
{
    decimator = std::make_unique<CDecimationFilter> (channelCount);
    interpolator = std::make_unique<CFsCwInterpolation> (channelCount);
    // Set once, ahead of the first design; replan sets the decimator's own attenuation each time.
    interpolator->setAttenuation (interpolatorAttenuationDb);
}

CRealTimeFsConverterPcmOutput::~CRealTimeFsConverterPcmOutput() = default;

bool CRealTimeFsConverterPcmOutput::setSampleRates (unsigned in, unsigned out)
{
    if (in == 0 || out == 0)
        return false;
    // Both rates start at 44100, so asking for that pair first changes nothing and the converter
    // goes on copying.
    if (in == inputRate && out == outputRate)
        return false;
    inputRate = in;
    outputRate = out;
    replan();
    return true;
}

void CRealTimeFsConverterPcmOutput::replan()
{
    // Cleared first, so that equal rates leave a plain copy whatever the previous plan was.
    interpolating = decimating = false;
    unsigned r = inputRate;
    const unsigned o = outputRate;
    if (r == o)
        return;
    for (const auto& plan : decimationPlans)
    {
        if (r >= plan.minRate)
        {
            decimator->setAttenuation (decimatorAttenuationDb);
            decimator->setDecimation (plan.taps, r, decimatorCutoffHz, plan.factor, decimatorGainDb);
            decimating = true;
            r >>= plan.shift;
            break;
        }
    }
    // The decimator alone can reach the output rate, as from 11289600 to 176400, and no
    // interpolator is then designed.
    if (r == o)
        return;
    interpolating = true;
    const auto plan = interpolationPlan (r, o);
    interpolator->setConversion (plan.taps, r, static_cast<float> (o), plan.cutoff, plan.phases);
}

unsigned CRealTimeFsConverterPcmOutput::process (float** input, float** output, unsigned frames)
{
    if (! interpolating && ! decimating)
    {
        if (inputRate != outputRate)
            return 0;
        return kelpie::copyChannelSamples (input, output, frames, static_cast<uint16_t> (channels), 0, 0);
    }
    if (decimating && interpolating)
    {
        const unsigned m = decimator->process (input, input, frames);
        // The interpolator takes m, the shortened count, since the input buffers now hold frames
        // at the intermediate rate.
        return interpolator->process (input, output, m);
    }
    if (decimating)
        return decimator->process (input, output, frames);
    return interpolator->process (input, output, frames);
}

double CRealTimeFsConverterPcmOutput::getLatency() const
{
    double d = 0.0;
    // Each delay counts samples at its own stage's input rate, so the interpolator's is divided by
    // the rate left after decimation.
    unsigned R = inputRate;
    if (decimating)
    {
        d = static_cast<double> (decimator->getDelay()) / inputRate;
        R = inputRate / decimator->getDownFactor();
    }
    if (interpolating && R != 0)
        d += static_cast<double> (interpolator->getDelay()) / R;
    return d;
}

void CRealTimeFsConverterPcmOutput::reset()
{
    interpolator->reset();
    decimator->reset();
}
