// The device daemon: holds the driver for the interfaces on its bus and serves every program.
// It serves a real interface through libusb whenever one is plugged in, and otherwise (or always,
// with --virtual) the virtual interface on a real-time simulated bus; it says which on stderr.
// The virtual interface's analog side is silent, a counting ramp (--ramp, for measurements), files
// (--file-port IN OUT) or the computer's sound system through JACK (--jack-port SERVER).
//
//   plekdrvd [socket] [--virtual] [--ramp] [--file-port IN|- OUT|-] [--jack-port SERVER]
//            [--frames-per-wake N] [--cpu N|none]
//
// The bus clock wakes when the driver next needs it (a period fills), not every frame;
// --frames-per-wake N (1 to 16, default 1) makes it wake at most every N ms: fewer wake-ups where
// each costs much, periods up to N - 1 ms later.
// The bus clock is kept on one CPU, by default the highest this daemon may use, and the first
// program to stream keeps its stream thread there: each period then wakes a thread on the CPU
// already awake instead of a sleeping one (on a virtual machine the latter costs several times
// more). --cpu none leaves both where the system puts them.
#include "device/common/RealtimeThread.h"
#include "device/daemon/DeviceDaemon.h"
#include "device/driver/PnpManager.h"
#include "device/virtual/DaemonBus.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/FileSoundPort.h"
#include "device/virtual/JackSoundPort.h"
#if PLEKTRA_HAVE_LIBUSB
#include "device/usb/LibusbApi.h"
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <string>

namespace
{
// Frame n carries ((n mod 0x7FFFFF) + 1) << 8 on both inputs, so a program can tell lost frames.
std::int32_t rampSample (std::uint64_t frame, int)
{
    return static_cast<std::int32_t> (((frame % 0x7FFFFF) + 1) << 8);
}
} // namespace

int main (int argc, char** argv)
{
    std::string path = plektra::daemon::DeviceDaemon::defaultPath();
    std::shared_ptr<plektra::device::SoundPort> port;
    bool ramp = false;
    bool virtualOnly = false;
    int framesPerWake = 1;
    int cpu = plektra::device::sharedStreamCpu();
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--ramp")
            ramp = true;
        else if (a == "--virtual")
            virtualOnly = true;
        else if (a == "--file-port" && i + 2 < argc)
        {
            auto file = std::make_shared<plektra::device::FileSoundPort>();
            const std::string in = argv[i + 1], out = argv[i + 2];
            i += 2;
            if (in != "-" && ! file->openInput (in))
            {
                std::fprintf (stderr, "plekdrvd: %s\n", file->lastError().c_str());
                return 1;
            }
            if (out != "-" && ! file->openOutput (out))
            {
                std::fprintf (stderr, "plekdrvd: %s\n", file->lastError().c_str());
                return 1;
            }
            port = file;
        }
        else if (a == "--jack-port" && i + 1 < argc)
        {
            auto jack = std::make_shared<plektra::device::JackSoundPort> ("plekdrvd", argv[++i]);
            if (! jack->isOpen())
            {
                std::fprintf (stderr, "plekdrvd: %s\n", jack->lastError().c_str());
                return 1;
            }
            port = jack;
        }
        else if (a == "--frames-per-wake" && i + 1 < argc)
            framesPerWake = std::atoi (argv[++i]);
        else if (a == "--cpu" && i + 1 < argc)
        {
            const std::string v = argv[++i];
            char* end = nullptr;
            const long n = std::strtol (v.c_str(), &end, 10);
            if (v == "none")
                cpu = -1;
            else if (end != v.c_str() && *end == 0 && n >= 0 && n < CPU_SETSIZE)
                cpu = static_cast<int> (n);
            else
            {
                std::fprintf (stderr, "plekdrvd: --cpu takes a CPU number or none\n");
                return 2;
            }
        }
        else if (a.rfind ("--", 0) != 0)
            path = a;
        else
        {
            std::fprintf (stderr, "usage: plekdrvd [socket] [--virtual] [--ramp] [--file-port IN|- OUT|-] [--jack-port SERVER] [--frames-per-wake N] [--cpu N|none]\n");
            return 2;
        }
    }
    if (port == nullptr)
    {
        auto buffer = std::make_shared<plektra::device::BufferSoundPort>();
        if (ramp)
            buffer->setGenerator (rampSample);
        port = buffer;
    }
    // Every thread started below inherits the blocked signals; main takes them with sigwait.
    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGINT);
    sigaddset (&stopSignals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr);
#if PLEKTRA_HAVE_LIBUSB
    const plektra::usb::LibusbApi* libusb = &plektra::usb::LibusbApi::system();
#else
    const plektra::usb::LibusbApi* libusb = nullptr;
#endif
    plektra::device::DaemonBus served (port, libusb, virtualOnly,
                                       [] (const std::string& m) { std::fprintf (stderr, "plekdrvd: %s\n", m.c_str()); });
    auto& bus = served.simulated();
    plektra::driver::PnpManager pnp (served);
    plektra::daemon::DeviceDaemon daemon (path);
    daemon.setHid (served.hid());
    // The programs' posted hand-backs are taken before each batch of frames, on the clock.
    daemon.setDrainedByClock (true);
    served.setBatchHook ([&daemon] { daemon.drainPosted(); });
    bus.setClockCpu (cpu);
    daemon.setStreamCpu (cpu);
    bus.startRealtime (framesPerWake);
    if (! daemon.start())
    {
        std::fprintf (stderr, "plekdrvd: cannot listen on %s\n", path.c_str());
        return 1;
    }
    std::fprintf (stderr, "plekdrvd: serving on %s\n", path.c_str());
    int received = 0;
    sigwait (&stopSignals, &received);
    daemon.stop();
    bus.stopRealtime();
    // What the frame clock went through, for measurements: late wake-ups are the machine's doing.
    std::fprintf (stderr, "plekdrvd: frames=%llu lateWakeUps=%llu largestBacklog=%lld skippedFrames=%llu\n",
                  static_cast<unsigned long long> (bus.frameNumber()), static_cast<unsigned long long> (bus.lateWakeUps()),
                  static_cast<long long> (bus.largestBacklog()), static_cast<unsigned long long> (bus.skippedFrames()));
    for (const auto& s : bus.stalls())
        std::fprintf (stderr, "plekdrvd: clock stall at %.3f s (monotonic): %d frames due\n", static_cast<double> (s.atNs) * 1e-9, s.frames);
    return 0;
}
