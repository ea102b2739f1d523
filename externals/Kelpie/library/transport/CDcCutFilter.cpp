#include "externals/Kelpie/library/transport/CDcCutFilter.h"

#include "externals/Kelpie/library/util/CFloatModeGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
// Corner near 0.9 Hz at 44.1 kHz and 4 Hz at 192 kHz; above, about 1 Hz at the DSD rates.
constexpr float poleUpTo192k = 0.9998700022697449f;
constexpr float poleAbove192k = 0.9999977946281433f;
constexpr float antiDenormal = 1e-18f;
} // namespace

CDcCutFilter::CDcCutFilter (unsigned channels) : channelCount (std::min (channels, maxChannels)) {}

float CDcCutFilter::getCoefficient() const noexcept
{
    if (enabled.load (std::memory_order_relaxed) == 0)
        return 1.0f;
    return static_cast<unsigned> (sampleRate.load (std::memory_order_relaxed)) <= 192000 ? poleUpTo192k : poleAbove192k;
}

int CDcCutFilter::setEnabled (unsigned on)
{
    enabled.store (static_cast<int> (on), std::memory_order_relaxed);
    updateCoefficient();
    return static_cast<int> (on);
}

void CDcCutFilter::setSampleRate (unsigned rate)
{
    if (rate == 0)
        return;
    sampleRate.store (static_cast<int> (rate), std::memory_order_relaxed);
    updateCoefficient();
}

void CDcCutFilter::updateCoefficient()
{
    reset();
}

void CDcCutFilter::reset()
{
    clearRequested.store (true, std::memory_order_release);
}

unsigned CDcCutFilter::process (float** data, unsigned frames) noexcept
{
    if (clearRequested.exchange (false, std::memory_order_acq_rel))
        for (unsigned c = 0; c < maxChannels; ++c)
            x1[c] = y1[c] = 0.0f;
    if (enabled.load (std::memory_order_relaxed) == 0)
        return frames;
    const float R = getCoefficient();
    kelpie::CFloatModeGuard guard;
    auto step = [R] (float x, float& px, float& py) noexcept {
        float y = x - px + R * py;
        // The offset takes the sign of y, a bit operation rather than a compare in the recursion's
        // critical path. Only -0.0 differs from "+1e-18 when y >= 0", and both give +0.0.
        const float d = std::copysign (antiDenormal, y);
        y = (y + d) - d;
        px = x;
        py = y;
        return y;
    };
    // Channels run in pairs through one loop: each is a serial recursion, and two of them side by
    // side keep the processor busy while the other waits on its last result.
    unsigned c = 0;
    for (; c + 1 < channelCount; c += 2)
    {
        float* a = data[c];
        float* b = data[c + 1];
        if (a == nullptr || b == nullptr)
            break;
        float pxa = x1[c], pya = y1[c], pxb = x1[c + 1], pyb = y1[c + 1];
        for (unsigned i = 0; i < frames; ++i)
        {
            a[i] = step (a[i], pxa, pya);
            b[i] = step (b[i], pxb, pyb);
        }
        x1[c] = pxa;
        y1[c] = pya;
        x1[c + 1] = pxb;
        y1[c + 1] = pyb;
    }
    for (; c < channelCount; ++c)
    {
        float* x = data[c];
        if (x == nullptr)
            continue;
        float px = x1[c], py = y1[c];
        for (unsigned i = 0; i < frames; ++i)
            x[i] = step (x[i], px, py);
        x1[c] = px;
        y1[c] = py;
    }
    return frames;
}
