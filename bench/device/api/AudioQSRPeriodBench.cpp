// One period as a program using AudioQSR gets it, with the driver in this process on the virtual
// clock: the bus frames that fill the period, the stream event waking the library's worker, the
// worker taking the ready slot and calling the program's callback, and the slot going back to the
// driver. The callback only counts, so the figures are the library's and the driver's share.
#include "device/api/AudioQSR.h"
#include "device/api/StatusFunctions.h"
#include "device/common/DeviceProtocol.h"
#include "device/common/HidAccess.h"
#include "device/common/StatusArea.h"
#include "device/driver/DeviceState.h"
#include "device/driver/FunctionDevice.h"
#include "device/driver/InProcessDeviceIo.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/usb/SimulatedHid.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/VirtualInterface.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace plektra;
using device::loadStatus;
using Clock = std::chrono::steady_clock;

namespace
{
// The callback holds each period until the benchmark has finished the bus frame that announced
// it, so the hand-back always falls between two frames and never races the frame clock.
struct Gate
{
    std::atomic<int> entered { 0 };
    std::atomic<int> released { 0 };
    std::atomic<int> calls { 0 };
};

void heldCallback (void* user, void*, int)
{
    auto* g = static_cast<Gate*> (user);
    const int me = g->entered.fetch_add (1);
    while (g->released.load() <= me)
        std::this_thread::yield();
    g->calls.fetch_add (1);
}

// Spins until `done` holds; false when it has not after a few seconds (a lost period), so a fault
// stops the benchmark instead of hanging it.
template <typename Condition>
bool spinUntil (Condition done)
{
    const auto deadline = Clock::now() + std::chrono::seconds (5);
    for (unsigned n = 0; ! done(); ++n)
    {
        if ((n & 1023u) == 1023u && Clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The driver reads the settings saved on this machine when it starts; the figures should not
// depend on them, so it is pointed at a folder that holds none (nothing here saves settings).
void startFromDefaults()
{
    const std::string folder = "/tmp/plektra-bench-keys-" + std::to_string (::getpid());
    ::setenv ("PLEKTRA_DRIVER_KEY_DIR", folder.c_str(), 1);
}

// A driver serving one virtual interface, installed as this process's channel to the driver and
// its HID access, so that AudioQSR finds it as a program would.
class Rig
{
public:
    Rig()
    {
        startFromDefaults();
        pnp = std::make_unique<driver::PnpManager> (bus);
        bus.attach (std::make_shared<device::VirtualInterface> (port));
        device::DeviceIo::setCurrent (std::make_shared<driver::InProcessDeviceIo>());
        device::HidAccess::setCurrent (std::make_shared<usb::SimulatedHid> (bus));
    }
    ~Rig()
    {
        device::DeviceIo::setCurrent (nullptr);
        device::HidAccess::setCurrent (nullptr);
        pnp.reset();
    }
    Rig (const Rig&) = delete;
    Rig& operator= (const Rig&) = delete;

    device::StatusArea& status() { return *pnp->devices().at (0)->deviceState()->status(); }

    usb::SimulatedBus bus;

private:
    std::shared_ptr<device::BufferSoundPort> port = std::make_shared<device::BufferSoundPort>();
    std::unique_ptr<driver::PnpManager> pnp;
};

Status_Samplerate rateCode (int rate)
{
    return rate == 48000 ? Status_Samplerate_48000 : rate == 96000 ? Status_Samplerate_96000 : Status_Samplerate_44100;
}

Status_Latency latencyCode (int samples)
{
    constexpr int sizes[16] = { 45, 48, 64, 88, 96, 128, 144, 160, 192, 224, 256, 288, 320, 384, 448, 512 };
    for (int i = 0; i < 16; ++i)
        if (sizes[i] == samples)
            return static_cast<Status_Latency> (i);
    return Status_Latency_128;
}

// The program's calling order: settings through the status functions, then open, size and start.
const char* openAndStart (AudioQSR& qsr, Gate& gate, int rate, int samples)
{
    if (SetSamplerate (rateCode (rate)) != 0 || SetLatencySamples (latencyCode (samples)) != 0)
        return "the settings were refused";
    if (qsr.openDevice (reinterpret_cast<void*> (1)) != 0 || qsr.openPort (reinterpret_cast<void*> (1)) != 0 || qsr.preparePort() != 0)
        return "the device did not open";
    if (qsr.getFixedBufferSamples() != samples)
        return "the driver kept another period size";
    qsr.setBufferSamples (samples);
    qsr.setNumBuffers (2);
    qsr.setUserData (&gate);
    qsr.setUserCallback (heldCallback);
    return qsr.start() == 0 ? nullptr : "the stream did not start";
}
} // namespace

// One iteration is one period. Counters: wake_ns runs from the start of the bus frame that
// announces the period to the callback being entered (that frame's own work included); return_ns
// from the callback being let go to the driver having taken the slot back.
static void BM_AudioQSRPeriod (benchmark::State& state)
{
    const int rate = static_cast<int> (state.range (0));
    const int samples = static_cast<int> (state.range (1));
    Rig rig;
    Gate gate;
    AudioQSR qsr;
    if (const char* error = openAndStart (qsr, gate, rate, samples))
    {
        state.SkipWithError (error);
        return;
    }
    auto& st = rig.status();
    int period = 0;
    Clock::duration wake {}, handBack {};
    bool lost = false;

    const auto runPeriod = [&]
    {
        Clock::time_point frameStart;
        do
        {
            frameStart = Clock::now();
            rig.bus.advance (1);
        } while (loadStatus (st.periodsReady) == 0);
        if (! spinUntil ([&] { return gate.entered.load() > period; }))
            return false;
        const auto entered = Clock::now();
        gate.released.store (++period);
        if (! spinUntil ([&] { return loadStatus (st.periodsReady) == 0; }))
            return false;
        wake += entered - frameStart;
        handBack += Clock::now() - entered;
        return true;
    };

    // Past the start-up, so that the playback queue is in its steady state.
    for (int k = 0; k < 20 && ! lost; ++k)
        lost = ! runPeriod();
    wake = handBack = {};
    for (auto _ : state)
        if (! runPeriod())
        {
            lost = true;
            break;
        }
    // Let a callback that is still held go before the stream stops.
    gate.released.store (1 << 30);
    qsr.stop();
    qsr.closeDevice();
    if (lost || gate.calls.load() != period)
    {
        state.SkipWithError ("a period was not called back or not handed back");
        return;
    }

    const auto periods = static_cast<double> (state.iterations());
    const auto ns = [] (Clock::duration d) { return static_cast<double> (std::chrono::duration_cast<std::chrono::nanoseconds> (d).count()); };
    state.SetItemsProcessed (state.iterations() * samples);
    state.SetLabel (std::to_string (rate) + " Hz, " + std::to_string (samples) + " frames");
    state.counters["audio_s"] = benchmark::Counter (periods * samples / rate, benchmark::Counter::kIsRate);
    state.counters["per_frame"] = benchmark::Counter (periods * samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["wake_ns"] = benchmark::Counter (ns (wake), benchmark::Counter::kAvgIterations);
    state.counters["return_ns"] = benchmark::Counter (ns (handBack), benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_AudioQSRPeriod)->ArgNames ({ "rate", "frames" })->Args ({ 44100, 128 })->Args ({ 48000, 256 })->UseRealTime();
