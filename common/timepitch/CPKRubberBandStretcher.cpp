#include "common/timepitch/CPKRubberBandStretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using RB = RubberBand::RubberBandStretcher;

constexpr double minFactor = 0.5, maxFactor = 2.0;

double clampFactor (double x, double previous) noexcept
{
    if (! std::isfinite (x))
        return previous;
    return std::clamp (x, minFactor, maxFactor);
}
} // namespace

CPKRubberBandStretcher::CPKRubberBandStretcher (int numChannels, double sampleRate, int maxBlockFrames)
    : channels (std::clamp (numChannels, 1, maxChannels)),
      maxBlock (std::max (1, maxBlockFrames)),
      // One call of the library takes at most this many frames; the pad after a reset and the lead
      // are fed in pieces of this size.
      maxProcess (std::max (1024, 2 * std::max (1, maxBlockFrames)))
{
    engine = std::make_unique<RB> (static_cast<size_t> (sampleRate), static_cast<size_t> (channels),
                                   static_cast<RB::Options> (libraryOptions()), 1.0, 1.0);
    engine->setMaxProcessSize (static_cast<size_t> (maxProcess));

    // Room for the output the library may hand out ahead: its latency is largest at the lowest pitch.
    engine->setPitchScale (minFactor);
    const int latencyCeiling = static_cast<int> (engine->getLatency());
    engine->setPitchScale (1.0);
    // The library wants a whole analysis step of input before it hands out a hop of output, and
    // its output lags by its latency: input fed this far beyond the heard position keeps every
    // block's output ready at every tempo and pitch (measured: a lead of three quarters of this
    // still ran short at tempo 2).
    lead = static_cast<int> (engine->getSamplesRequired()) + latencyCeiling + maxBlock;
    fifoCapacity = 4 * (latencyCeiling + lead + 4 * maxProcess);
    fifoStorage.assign (static_cast<size_t> (fifoCapacity * channels), 0.0f);
    scratchStorage.assign (static_cast<size_t> (maxProcess * channels), 0.0f);
    zeroStorage.assign (static_cast<size_t> (maxProcess), 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        fifo[c] = fifoStorage.data() + static_cast<size_t> (c * fifoCapacity);
        scratch[c] = scratchStorage.data() + static_cast<size_t> (c * maxProcess);
        zeros[c] = zeroStorage.data();
    }
    reset();
}

CPKRubberBandStretcher::~CPKRubberBandStretcher() = default;

int CPKRubberBandStretcher::libraryOptions() noexcept
{
    // Real time so that tempo and pitch may change while playing; one thread (ours); the finer engine
    // because the faster one lands its pitch up to 20 cents off in real time; its short window,
    // which halves the cost at the same pitch accuracy. (The "consistent pitch" option costs a
    // quarter more and the finer engine changes pitch smoothly without it.)
    return static_cast<int> (RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionThreadingNever
                             | RB::OptionTransientsCrisp | RB::OptionWindowShort);
}

void CPKRubberBandStretcher::setFactors (float stretchRatio, float pitch) noexcept
{
    ratio = clampFactor (stretchRatio, ratio);
    pitchScale = clampFactor (pitch, pitchScale);
    if (engaged)
    {
        engine->setTimeRatio (ratio);
        engine->setPitchScale (pitchScale);
    }
}

void CPKRubberBandStretcher::reset() noexcept
{
    engine->reset();
    engaged = false;
    inputTime = 0.0;
    fed = 0;
    discard = 0;
    fifoFill = 0;
}

void CPKRubberBandStretcher::engage() noexcept
{
    // The library starts from silence: the pad it prefers in front of the music, then its start
    // delay taken off its output, so that output frame 0 is the input frame the player is at.
    engine->reset();
    engine->setTimeRatio (ratio);
    engine->setPitchScale (pitchScale);
    fifoFill = 0;
    int pad = static_cast<int> (engine->getPreferredStartPad());
    discard = static_cast<int> (engine->getStartDelay());
    while (pad > 0)
    {
        const int n = std::min (pad, maxProcess);
        engine->process (zeros, static_cast<size_t> (n), false);
        blockWork += n;
        pad -= n;
        collect();
    }
    engaged = true;
}

int CPKRubberBandStretcher::getFramesNeeded (int outFrames) noexcept
{
    outFrames = std::clamp (outFrames, 0, maxBlock);
    const bool identity = ratio == 1.0 && pitchScale == 1.0;
    if (! engaged && identity)
        return outFrames;
    if (! engaged)
        engage();
    const double until = inputTime + outFrames / ratio + lead;
    return static_cast<int> (std::max<int64_t> (0, static_cast<int64_t> (std::ceil (until)) - fed));
}

int CPKRubberBandStretcher::getInputPosition() const noexcept { return static_cast<int> (std::floor (inputTime)); }

void CPKRubberBandStretcher::collect() noexcept
{
    for (;;)
    {
        int avail = engine->available();
        if (avail <= 0)
            return;
        avail = std::min (avail, maxProcess);
        if (discard > 0)
        {
            const int n = std::min (avail, discard);
            engine->retrieve (scratch, static_cast<size_t> (n));
            discard -= n;
            continue;
        }
        const int room = fifoCapacity - fifoFill;
        const int n = std::min (avail, room);
        if (n <= 0)
            return;
        float* dest[maxChannels] {};
        for (int c = 0; c < channels; ++c)
            dest[c] = fifo[c] + fifoFill;
        engine->retrieve (dest, static_cast<size_t> (n));
        fifoFill += n;
    }
}

void CPKRubberBandStretcher::feed (const float* const* in, int frames) noexcept
{
    int done = 0;
    while (done < frames)
    {
        const int n = std::min (frames - done, maxProcess);
        const float* part[maxChannels] {};
        for (int c = 0; c < channels; ++c)
            part[c] = in[c] + done;
        engine->process (part, static_cast<size_t> (n), false);
        blockWork += n;
        done += n;
        collect();
    }
}

void CPKRubberBandStretcher::process (const float* const* in, int inFrames, float* const* out, int outFrames) noexcept
{
    outFrames = std::clamp (outFrames, 0, maxBlock);
    inFrames = std::max (0, inFrames);
    if (! engaged)
    {
        // Plain copy: tempo and pitch are 1 and the library has not been needed since the reset.
        const int n = std::min (inFrames, outFrames);
        for (int c = 0; c < channels; ++c)
        {
            std::memcpy (out[c], in[c], sizeof (float) * static_cast<size_t> (n));
            std::memset (out[c] + n, 0, sizeof (float) * static_cast<size_t> (outFrames - n));
        }
        fed += inFrames;
        inputTime += outFrames;
        endBlock();
        return;
    }
    feed (in, inFrames);
    fed += inFrames;
    const int n = std::min (fifoFill, outFrames);
    for (int c = 0; c < channels; ++c)
    {
        std::memcpy (out[c], fifo[c], sizeof (float) * static_cast<size_t> (n));
        std::memset (out[c] + n, 0, sizeof (float) * static_cast<size_t> (outFrames - n));
        std::memmove (fifo[c], fifo[c] + n, sizeof (float) * static_cast<size_t> (fifoFill - n));
    }
    fifoFill -= n;
    shortfall += outFrames - n;
    inputTime += outFrames / ratio;
    endBlock();
}

void CPKRubberBandStretcher::endBlock() noexcept
{
    largestBlockWork = std::max (largestBlockWork, blockWork);
    blockWork = 0;
}
