// The audio thread's share of playback: one render of 256 frames at 44.1 kHz with the dynamic
// control working (gain, pan, fades, with and without the DC cut), as a percentage of one core. Only
// blocks that came fully from the ring are timed; while the decoding thread primes the ring again the
// clock stops.
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/transport/CAudioFilePlayerPcmOutput.h"
#include "externals/Kelpie/library/transport/CDynamicControl.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// A long in-memory song, so the decoding thread never waits for a disk.
class ToneInput : public CAudioPlayerInput
{
public:
    explicit ToneInput (uint32_t rate) : rate (rate) {}
    bool isOpen() const override { return true; }
    uint32_t getSampleRate() const override { return rate; }
    uint16_t getBitsPerSample() const override { return 32; }
    uint16_t getNumChannels() const override { return 2; }
    int64_t getLengthFrames() const override { return static_cast<int64_t> (rate) * 3600; }
    int64_t getPositionFrames() const override { return position; }
    int64_t setPositionFrames (int64_t f) override { return position = std::clamp<int64_t> (f, 0, getLengthFrames()); }
    uint32_t readFloat (float* const* ch, uint32_t frames, uint32_t offset) override
    {
        for (uint16_t c = 0; c < 2; ++c)
            if (ch[c] != nullptr)
                for (uint32_t i = 0; i < frames; ++i)
                    ch[c][offset + i] = 0.25f * static_cast<float> (std::sin (0.05 * static_cast<double> (position + i)));
        position += frames;
        return frames;
    }

private:
    uint32_t rate;
    std::atomic<int64_t> position { 0 };
};

void BM_CAudioFilePlayerPcmOutput_Render (benchmark::State& state)
{
    constexpr int block = 256;
    ToneInput input (static_cast<uint32_t> (state.range (0)));
    CAudioFilePlayerPcmOutput player (2);
    player.setLoop (true);
    player.setInput (&input);
    auto* dc = player.getDynamicControl();
    dc->setDcCut (static_cast<unsigned> (state.range (1)));
    dc->setGainDb (-3.0f);
    dc->setPan (0.3f);
    dc->setFade (1, 3000.0f, 1, 3000.0f);
    player.play();
    std::vector<float> l (block), r (block);
    float* out[2] = { l.data(), r.data() };
    for (auto _ : state)
    {
        for (;;)
        {
            while (player.isNoData())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            const auto t0 = std::chrono::steady_clock::now();
            const int n = player.render (nullptr, out, block);
            const auto t1 = std::chrono::steady_clock::now();
            if (n == block)
            {
                state.SetIterationTime (std::chrono::duration<double> (t1 - t0).count());
                break;
            }
        }
    }
    player.close();
    state.SetItemsProcessed (state.iterations() * block);
    state.counters["core%"] = benchmark::Counter (static_cast<double> (state.iterations()) * block / 44100.0 / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (BM_CAudioFilePlayerPcmOutput_Render)
    ->ArgNames ({ "inputRate", "dcCut" })
    ->ArgsProduct ({ { 44100, 48000 }, { 1, 0 } })
    ->UseManualTime();
