// A small ASIO host for tests and measurements: loads an ASIO driver library, asks it for our
// driver class, streams its two inputs and two outputs for a number of buffer switches and prints
// what it saw as "key=value" lines. The outputs carry the inputs back (loop-through) or a ramp.
//
//   asiohost <driver library> [--switches N] [--rate HZ] [--ramp] [--no-time-info] [--out-ready] [--abandon]
// --abandon exits while streaming, without stopping or releasing (a host that dies).
#include "device/asio/AsioInterface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>

using namespace plektra::asio;

namespace
{
// State shared between main and the driver's callbacks, which carry no user pointer and so need a
// global. main fills in the plain fields before streaming starts; the counters it reads while the
// driver runs are atomic. expectedHalf and rampValue belong to process alone.
struct Host
{
    IASIO* driver = nullptr;
    ASIOBufferInfo infos[4] {};
    std::int32_t bufferSize = 0;
    bool ramp = false;
    bool timeInfo = true;
    bool outReady = false;
    int wanted = 0;
    std::atomic<int> switches { 0 };
    std::atomic<long long> inputNonZero { 0 };
    std::atomic<int> halfErrors { 0 };
    std::atomic<int> timeInfoCalls { 0 };
    int expectedHalf = 0;
    std::int32_t rampValue = 0;
    std::mutex lock;
    std::condition_variable done;
} host;

// Does the work of one buffer switch for both callback forms. It runs in the driver's callback, so
// it neither allocates nor prints.
void process (std::int32_t half) noexcept
{
    if (half != host.expectedHalf)
        ++host.halfErrors;
    // Follows the half actually received, so one slip counts once: the order 0, 1, 1, 0 gives a
    // single error.
    host.expectedHalf = 1 - half;
    long long nonZero = 0;
    for (int c = 0; c < 2; ++c)
    {
        auto* in = static_cast<const std::int32_t*> (host.infos[c].buffers[half]);
        // Relies on main's layout of infos: entries 0 and 1 are the inputs, 2 and 3 the outputs.
        auto* out = static_cast<std::int32_t*> (host.infos[2 + c].buffers[half]);
        for (int i = 0; i < host.bufferSize; ++i)
        {
            nonZero += in[i] != 0 ? 1 : 0;
            // The ramp goes on across buffers. With 64 samples per buffer, the first holds 1 << 8
            // to 64 << 8 and the next starts at 65 << 8. The + 1 keeps the very first sample from
            // being zero.
            out[i] = host.ramp ? (host.rampValue + i + 1) << 8 : in[i];
        }
    }
    host.rampValue += host.bufferSize;
    host.inputNonZero += nonZero;
    // Must follow the loop, as it tells the driver that the outputs are filled.
    if (host.outReady)
        host.driver->outputReady();
    // Equality makes this fire once, though switches go on until main stops the driver; the
    // printed count can therefore exceed the number wanted.
    if (++host.switches == host.wanted)
    {
        // Taking the lock closes the gap between main's test of the count and its going to sleep;
        // without it the wake-up could fall in between and be lost.
        std::lock_guard g (host.lock);
        host.done.notify_all();
    }
}

void bufferSwitch (std::int32_t half, ASIOBool)
{
    process (half);
}

ASIOTime* bufferSwitchTimeInfo (ASIOTime* time, std::int32_t half, ASIOBool)
{
    ++host.timeInfoCalls;
    process (half);
    return time;
}

void sampleRateDidChange (ASIOSampleRate) {}

// The answer on time info decides which of the two callbacks a driver should use, which
// timeInfoCalls then shows. Other selectors get 0, meaning not supported.
std::int32_t asioMessage (std::int32_t selector, std::int32_t, void*, double*)
{
    if (selector == kAsioSupportsTimeInfo)
        return host.timeInfo ? 1 : 0;
    if (selector == kAsioEngineVersion)
        return 2;
    return 0;
}

// Prints the failure in the same key=value form as the results and gives the exit status 1; a
// missing argument gives 2 instead.
int fail (const char* what, long code = 0)
{
    std::printf ("error=%s\ncode=%ld\n", what, code);
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: asiohost <driver library> [--switches N] [--rate HZ] [--ramp] [--no-time-info] [--out-ready]\n");
        return 2;
    }
    host.wanted = 200;
    double rate = 0;
    bool abandon = false;
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--switches" && i + 1 < argc)
            host.wanted = std::atoi (argv[++i]);
        else if (a == "--rate" && i + 1 < argc)
            rate = std::atof (argv[++i]);
        else if (a == "--ramp")
            host.ramp = true;
        else if (a == "--no-time-info")
            host.timeInfo = false;
        else if (a == "--out-ready")
            host.outReady = true;
        else if (a == "--abandon")
            abandon = true;
    }
    // RTLD_NOW resolves every symbol here, so a library with missing dependencies fails as "load"
    // and not in the middle of streaming.
    void* library = ::dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return fail ("load");
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction> (::dlsym (library, "DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction> (::dlsym (library, "DllCanUnloadNow"));
    if (getClassObject == nullptr || canUnloadNow == nullptr)
        return fail ("entry");
    IClassFactory* factory = nullptr;
    if (const auto r = getClassObject (CLSID_PlektraAsio, IID_IClassFactory, reinterpret_cast<void**> (&factory)); r != S_OK)
        return fail ("class", r);
    if (const auto r = factory->CreateInstance (nullptr, CLSID_PlektraAsio, reinterpret_cast<void**> (&host.driver)); r != S_OK)
        return fail ("instance", r);
    // The instance holds its own reference; the factory's has to go as well for the unload check
    // at the end to succeed.
    factory->Release();
    IASIO& d = *host.driver;
    char name[32] {};
    d.getDriverName (name);
    std::printf ("driver=%s\n", name);
    if (d.init (nullptr) != ASIOTrue)
    {
        char text[128] {};
        d.getErrorMessage (text);
        std::printf ("message=%s\n", text);
        d.Release();
        return fail ("init");
    }
    std::int32_t inputs = 0, outputs = 0, minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    d.getChannels (&inputs, &outputs);
    d.getBufferSize (&minimum, &maximum, &preferred, &granularity);
    std::printf ("inputs=%d\noutputs=%d\nbuffer=%d\n", inputs, outputs, preferred);
    if (inputs < 2 || outputs < 2)
        return fail ("channels");
    // Without --rate the driver keeps its current rate, which is read back and printed below.
    if (rate > 0)
        if (const auto r = d.setSampleRate (rate); r != ASE_OK)
            return fail ("rate", r);
    ASIOSampleRate current = 0;
    d.getSampleRate (&current);
    std::printf ("rate=%.0f\n", current);
    for (int c = 0; c < 4; ++c)
    {
        host.infos[c].isInput = c < 2 ? ASIOTrue : ASIOFalse;
        host.infos[c].channelNum = c % 2;
    }
    // Static, because the driver may keep the pointer for as long as the buffers exist.
    static ASIOCallbacks callbacks { bufferSwitch, sampleRateDidChange, asioMessage, bufferSwitchTimeInfo };
    // Set before start, since process takes its loop length from it.
    host.bufferSize = preferred;
    if (const auto r = d.createBuffers (host.infos, 4, preferred, &callbacks); r != ASE_OK)
        return fail ("buffers", r);
    const auto began = std::chrono::steady_clock::now();
    if (const auto r = d.start(); r != ASE_OK)
        return fail ("start", r);
    bool finished;
    {
        // The predicate is tested before sleeping, so switches that finished before this point are
        // not missed, and --switches 0 returns at once.
        std::unique_lock g (host.lock);
        // The deadline only turns a stalled driver into a failure.
        finished = host.done.wait_for (g, std::chrono::seconds (60), [] { return host.switches.load() >= host.wanted; });
    }
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    if (abandon)
    {
        std::printf ("abandoned=%d\n", host.switches.load());
        // _exit does not flush stdio, so without this the printed lines could be lost when output
        // goes to a pipe.
        std::fflush (stdout);
        ::_exit (finished ? 0 : 1);
    }
    d.stop();
    ASIOSamples position {};
    ASIOTimeStamp stamp {};
    // Read after stop, so the position no longer moves, and before the buffers are disposed of.
    d.getSamplePosition (&position, &stamp);
    d.disposeBuffers();
    std::int32_t inLatency = 0, outLatency = 0;
    d.getLatencies (&inLatency, &outLatency);
    d.Release();
    std::printf ("switches=%d\ninputNonZero=%lld\nhalfErrors=%d\ntimeInfoCalls=%d\nposition=%u\nlatencyIn=%d\nlatencyOut=%d\nseconds=%.3f\n",
                 host.switches.load(), host.inputNonZero.load(), host.halfErrors.load(), host.timeInfoCalls.load(), position.lo, inLatency,
                 outLatency, seconds);
    // Asked only after the driver's release, as a live object would keep the answer from being
    // S_OK.
    std::printf ("unload=%d\n", canUnloadNow() == S_OK ? 1 : 0);
    std::fflush (stdout);
    // A stalled run still prints all its measurements first, then the error lines.
    return finished ? 0 : fail ("stalled");
}
