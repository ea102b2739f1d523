// The driver's work for one period of the buffer client, on the virtual clock: the bus frames that
// fill a period (capture completions, the slot write, playback completions with their mixing) and
// the hand-back of the slot through the in-process channel, which queues it for playback.
#include "device/common/CommandBlock.h"
#include "device/common/DeviceProtocol.h"
#include "device/common/StatusArea.h"
#include "device/driver/DeviceState.h"
#include "device/driver/FunctionDevice.h"
#include "device/driver/InProcessDeviceIo.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

using namespace plektra;
using device::CommandBlock;
using device::loadStatus;

namespace
{
// The driver reads the settings saved on this machine when it starts; the figures should not
// depend on them, so it is pointed at a folder that holds none (nothing here saves settings).
void startFromDefaults()
{
    const std::string folder = "/tmp/plektra-bench-keys-" + std::to_string (::getpid());
    ::setenv ("PLEKTRA_DRIVER_KEY_DIR", folder.c_str(), 1);
}

// A driver serving one virtual interface, reached as a program in this process reaches it.
class Rig
{
public:
    Rig()
    {
        startFromDefaults();
        pnp = std::make_unique<driver::PnpManager> (bus);
        bus.attach (std::make_shared<device::VirtualInterface> (port));
        const auto links = io.interfaces (device::interfaceClassGuid);
        if (links.size() == 1)
            handle = io.open (links[0]);
    }
    ~Rig()
    {
        if (event != 0)
        {
            auto stop = CommandBlock::make (5, 4);
            send (stop);
            device::DeviceIo::closeEvent (event);
        }
        if (handle != 0)
            io.close (handle);
        pnp.reset();
    }
    Rig (const Rig&) = delete;
    Rig& operator= (const Rig&) = delete;

    bool send (CommandBlock& b) { return io.control (handle, device::controlCode, b.bytes, 128, 128, nullptr) == 0; }

    // Rate and period size first (nothing streams yet), then the buffer client with its stream event.
    bool startBufferClient (std::uint32_t rate, std::uint32_t samples)
    {
        if (handle == 0)
            return false;
        auto r = CommandBlock::make (2, 2);
        r.setU32 (32, rate);
        auto s = CommandBlock::make (3, 4);
        s.setU32 (40, samples);
        s.setU32 (44, 1);
        if (! send (r) || ! send (s))
            return false;
        auto& st = status();
        if (loadStatus (st.sampleRate) != rate || loadStatus (st.bufferSize) != samples)
            return false;
        event = device::DeviceIo::createEvent (true, false);
        auto b = CommandBlock::make (5, 4);
        b.setU64 (32, event);
        b.setU32 (48, 1);
        return event != 0 && send (b);
    }

    device::StatusArea& status() { return *pnp->devices().at (0)->deviceState()->status(); }

    usb::SimulatedBus bus;

private:
    std::shared_ptr<device::BufferSoundPort> port = std::make_shared<device::BufferSoundPort>();
    std::unique_ptr<driver::PnpManager> pnp;
    driver::InProcessDeviceIo io;
    device::DeviceIo::Handle handle = 0;
    std::uint64_t event = 0;
};
} // namespace

// One iteration is one period: bus frames run one at a time until the driver announces a slot,
// then the slot goes back with (5,9) as a program's worker would send it.
static void BM_BufferClientPeriod (benchmark::State& state)
{
    const auto rate = static_cast<std::uint32_t> (state.range (0));
    const auto samples = static_cast<std::uint32_t> (state.range (1));
    Rig rig;
    if (! rig.startBufferClient (rate, samples))
    {
        state.SkipWithError ("the buffer client did not start");
        return;
    }
    auto& st = rig.status();
    auto handBack = CommandBlock::make (5, 9);
    // Past the start-up, so that the playback queue is in its steady state.
    for (int k = 0; k < 20; ++k)
    {
        while (loadStatus (st.periodsReady) == 0)
            rig.bus.advance (1);
        rig.send (handBack);
    }
    std::int64_t busFrames = 0;
    std::chrono::steady_clock::duration handBackTime {};
    for (auto _ : state)
    {
        while (loadStatus (st.periodsReady) == 0)
        {
            rig.bus.advance (1);
            ++busFrames;
        }
        const auto t0 = std::chrono::steady_clock::now();
        handBack.setU32 (52, loadStatus (st.readIndex));
        rig.send (handBack);
        handBackTime += std::chrono::steady_clock::now() - t0;
    }
    if (loadStatus (st.periodsReady) != 0)
        state.SkipWithError ("a hand-back was not taken");

    const auto periods = static_cast<double> (state.iterations());
    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (samples));
    state.SetLabel (std::to_string (rate) + " Hz, " + std::to_string (samples) + " frames");
    // Seconds of streamed audio per second of work: how far above real time the path runs.
    state.counters["audio_s"] = benchmark::Counter (periods * samples / rate, benchmark::Counter::kIsRate);
    state.counters["per_frame"] = benchmark::Counter (periods * samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bus_ms"] = benchmark::Counter (static_cast<double> (busFrames), benchmark::Counter::kAvgIterations);
    state.counters["handback_ns"] = benchmark::Counter (
        static_cast<double> (std::chrono::duration_cast<std::chrono::nanoseconds> (handBackTime).count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_BufferClientPeriod)->ArgNames ({ "rate", "frames" })->Args ({ 44100, 128 })->Args ({ 48000, 256 });

// The bus frames alone while only the buffer client's slots fill and nobody hands them back: the
// ring restarts two ahead every nine periods, so this is capture, slot writes and playback of
// silence without the hand-back's copy.
static void BM_BusFrameStreaming (benchmark::State& state)
{
    const auto rate = static_cast<std::uint32_t> (state.range (0));
    const auto samples = static_cast<std::uint32_t> (state.range (1));
    Rig rig;
    if (! rig.startBufferClient (rate, samples))
    {
        state.SkipWithError ("the buffer client did not start");
        return;
    }
    rig.bus.advance (50);
    for (auto _ : state)
        rig.bus.advance (1);
    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (rate / 1000));
    state.SetLabel (std::to_string (rate) + " Hz, " + std::to_string (samples) + " frames");
}
BENCHMARK (BM_BusFrameStreaming)->ArgNames ({ "rate", "frames" })->Args ({ 44100, 128 })->Args ({ 48000, 256 });
