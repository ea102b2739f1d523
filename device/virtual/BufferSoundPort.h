#pragma once

#include "device/virtual/SoundPort.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// A sound port on the virtual clock for tests: inputs come from a generator (silence by default),
// outputs are counted and, when asked, kept in memory.
namespace plektra::device
{
class BufferSoundPort : public SoundPort
{
public:
    // generator (frame index, channel) -> sample
    using Generator = std::function<std::int32_t (std::uint64_t, int)>;

    void setGenerator (Generator g);
    // Kept output grows on the interface's streaming thread, at every period played. Room for
    // `reserveFrames` frames is made here, so that a stream of no more frames allocates and copies
    // nothing there: grown by doubling instead, the whole output kept so far was copied under the
    // port's lock at each doubling, and seconds into a stream the interface missed its periods.
    void keepOutput (bool keep, std::size_t reserveFrames = 0);

    void capture (std::int32_t* interleaved, int frames) override;
    void play (const std::int32_t* interleaved, int frames) override;

    std::uint64_t framesCaptured() const { return captured.load(); }
    std::uint64_t framesPlayed() const { return played.load(); }
    std::vector<std::int32_t> output (int channel) const;

private:
    mutable std::mutex lock;
    Generator generator;
    bool keep = false;
    std::vector<std::int32_t> out[2];
    std::atomic<std::uint64_t> captured { 0 };
    std::atomic<std::uint64_t> played { 0 };
};
} // namespace plektra::device
