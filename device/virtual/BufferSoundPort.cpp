/*
 * Feeds a stream from a generator function and collects what is played. One mutex covers the
 * generator and the kept samples, so that they can be changed or read while another thread
 * streams.
 */
#include "device/virtual/BufferSoundPort.h"

namespace plektra::device
{
void BufferSoundPort::setGenerator (Generator g)
{
    std::lock_guard l (lock);
    generator = std::move (g);
}

// Turning this off keeps what has been collected so far.
void BufferSoundPort::keepOutput (bool k, std::size_t reserveFrames)
{
    std::lock_guard l (lock);
    keep = k;
    if (k)
        for (auto& channel : out)
            channel.reserve (reserveFrames);
}

void BufferSoundPort::capture (std::int32_t* interleaved, int frames)
{
    std::lock_guard l (lock);
    // Frame numbers run on across calls: after a first call for 256 frames, the next one asks the
    // generator from frame 256.
    const auto first = captured.load();
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            interleaved[2 * i + c] = generator ? generator (first + static_cast<std::uint64_t> (i), c) : 0;
    captured += static_cast<std::uint64_t> (frames);
}

void BufferSoundPort::play (const std::int32_t* interleaved, int frames)
{
    std::lock_guard l (lock);
    if (keep)
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                out[c].push_back (interleaved[2 * i + c]);
    played += static_cast<std::uint64_t> (frames);
}

std::vector<std::int32_t> BufferSoundPort::output (int channel) const
{
    std::lock_guard l (lock);
    // A copy made under the lock; the mask keeps the index at 0 or 1.
    return out[channel & 1];
}
} // namespace plektra::device
