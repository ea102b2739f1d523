// A program that streams through the device daemon and measures: it opens the interface with the
// device API library, checks that the daemon's counting ramp (plekdrvd --ramp) arrives without a
// gap, and reports the periods it got, the frames lost and the processor time of its streaming
// thread and, when it started the daemon itself, of the daemon.
//
//   plekdrvprobe <socket> [--seconds S | --periods N] [--latency SAMPLES] [--rate HZ]
//                [--daemon PLEKDRVD [--frames-per-wake N]] [--abandon]
//   plekdrvprobe --baseline [--seconds S] [--latency SAMPLES] [--rate HZ]
// --daemon starts that daemon program on the socket with --ramp (and --frames-per-wake N), prints
// daemonPid=, and ends it on every way out: errors, the end of the run, --abandon, a stop signal
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT), and the probe's own death (the daemon's parent-death signal);
// --abandon leaves the stream running and exits at once (a program that dies while streaming).
// Numbers are taken whole and in range or refused (exit 2); --help prints the usage.
// --baseline measures what the machine charges for the least a period can cost across two
// processes, with no driver at all: one process sleeps to each period's deadline and signals an
// eventfd, the other waits for it. Its figures are the floor under the daemon's and the stream
// thread's, and show when the machine itself charges more (a virtual machine's host).
//
// Each gap in the ramp is reported with what the probe saw around it: the time since the period
// before it, the periods the driver had ready, and a cause. A gap of exactly seven periods is the
// driver's slot ring restarting after nine unanswered periods (the program fell behind: its stream
// thread was not scheduled, or its hand-backs reached the driver late); any other size is frames
// that never reached the driver's capture side.
#include "device/api/AudioQSR.h"
#include "device/api/CQsr.h"
#include "device/api/StatusFunctions.h"
#include "device/common/RealtimeThread.h"
#include "device/common/StatusArea.h"
#include "device/daemon/DaemonDeviceIo.h"
#include "device/daemon/app/CommandLine.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <string>
#include <sys/stat.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>


namespace
{
constexpr std::int64_t rampPeriod = 0x7FFFFF;
constexpr int maxGapRecords = 64;

struct GapRecord
{
    double at;              // seconds since the first period
    long long frames;       // frames lost
    double sincePrevious;   // ms since the period before the gap
    unsigned ready;         // periods the driver had ready when this one was taken
};

double monotonicSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9;
}

struct Probe
{
    std::atomic<long long> periods { 0 };
    std::atomic<long long> gaps { 0 };
    std::atomic<long long> lostFrames { 0 };
    std::atomic<long long> zeroPeriods { 0 };
    std::int64_t previous = -1;   // ramp index of the last sample seen
    // At 96 kHz the interface captures 16 bits: only the ramp's top 16 of 24 bits arrive, a value
    // that steps once every 256 frames. The frame a step lands on is known exactly; the frames
    // between two steps are counted from there. Two gaps closer than a step share their frames
    // out between their two reports; the sum is right.
    bool sixteenBit = false;
    std::int64_t lastValue = -1;   // the last 16-bit value seen
    std::int64_t anchor = -1;      // the ramp index of the frame where that value began
    std::int64_t sinceAnchor = 0;  // frames since that frame
    bool stepPending = false;      // a step that did not land where expected, to be told by the next
    int bufferSize = 128;
    std::atomic<double> firstCpu { 0 }, lastCpu { 0 };
    // Written by the stream thread only, read after it stopped.
    const plektra::device::StatusArea* status = nullptr;
    double firstTime = 0, lastTime = 0, longestInterval = 0;
    unsigned mostReady = 0;
    GapRecord gapRecords[maxGapRecords] {};
    int gapCount = 0;
    int policy = -1;
    std::atomic<long> tid { 0 };
} probe;

double threadCpuSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9;
}

// [audio] Checks the ramp on input 0; the outputs carry the inputs back (the buffers are left as
// they came), so other programs receive the ramp as their input too.
void onPeriod (void*, void* buffers, int)
{
    auto** b = static_cast<std::int32_t**> (buffers);
    const double cpu = threadCpuSeconds();
    const double now = monotonicSeconds();
    const unsigned ready = probe.status != nullptr ? plektra::device::loadStatus (probe.status->periodsReady) : 0;
    if (probe.periods.load (std::memory_order_relaxed) == 0)
    {
        probe.firstCpu = cpu;
        probe.firstTime = now;
        probe.policy = sched_getscheduler (0);
        probe.tid = static_cast<long> (::syscall (SYS_gettid));
    }
    else if (now - probe.lastTime > probe.longestInterval)
        probe.longestInterval = now - probe.lastTime;
    if (ready > probe.mostReady)
        probe.mostReady = ready;
    const double interval = probe.periods.load (std::memory_order_relaxed) == 0 ? 0 : now - probe.lastTime;
    probe.lastTime = now;
    probe.lastCpu = cpu;
    const auto gap = [&] (std::int64_t lost) {
        ++probe.gaps;
        probe.lostFrames += lost;
        if (probe.gapCount < maxGapRecords)
            probe.gapRecords[probe.gapCount++] = { now - probe.firstTime, lost, interval * 1000, ready };
    };
    if (b[0] != nullptr && probe.sixteenBit)
    {
        if (b[0][0] == 0)
            ++probe.zeroPeriods;
        for (int i = 0; i < probe.bufferSize; ++i)
        {
            const std::int64_t value = (static_cast<std::int64_t> (b[0][i]) >> 16) & 0xFFFF;
            if (probe.anchor >= 0)
                ++probe.sinceAnchor;
            // 0 is both silence and the ramp's first 255 frames: it anchors nothing.
            if (value == probe.lastValue || value == 0)
                continue;
            const std::int64_t index = value * 256 - 1;
            probe.lastValue = value;
            if (probe.anchor >= 0)
            {
                const std::int64_t expected = (probe.anchor + probe.sinceAnchor) % rampPeriod;
                const std::int64_t lost = (index - expected + rampPeriod) % rampPeriod;
                // After frames went missing, the first new value may be met part way through its
                // run: the count is kept from the last exact frame until the next step, which
                // then tells the frames lost exactly.
                if (lost != 0 && ! probe.stepPending)
                {
                    probe.stepPending = true;
                    continue;
                }
                probe.stepPending = false;
                if (lost != 0)
                    gap (lost);
            }
            probe.anchor = index;
            probe.sinceAnchor = 0;
        }
    }
    else if (b[0] != nullptr)
    {
        if (b[0][0] == 0)
            ++probe.zeroPeriods;
        for (int i = 0; i < probe.bufferSize; ++i)
        {
            const std::int64_t index = (static_cast<std::int64_t> (b[0][i]) >> 8) - 1;
            if (index < 0)
                continue;
            if (probe.previous >= 0)
            {
                const std::int64_t step = (index - probe.previous + rampPeriod) % rampPeriod;
                if (step != 1)
                    gap (step == 0 ? 0 : step - 1);
            }
            probe.previous = index;
        }
    }
    ++probe.periods;
}

// Context switches the kernel forced on a thread (it was runnable and another ran).
long long involuntarySwitches (long tid)
{
    std::ifstream in ("/proc/self/task/" + std::to_string (tid) + "/status");
    std::string line;
    while (std::getline (in, line))
        if (line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
            return std::atoll (line.c_str() + 27);
    return -1;
}

// The threads of a process that run in a real-time class (scheduling policy, field 41 of stat).
int realtimeThreads (pid_t pid)
{
    int count = 0;
    const std::string dir = "/proc/" + std::to_string (pid) + "/task";
    if (DIR* d = ::opendir (dir.c_str()))
    {
        while (auto* e = ::readdir (d))
        {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream in (dir + "/" + e->d_name + "/stat");
            std::string text;
            std::getline (in, text);
            const auto close = text.rfind (')');
            if (close == std::string::npos)
                continue;
            // Fields after the command start with field 3 (state).
            std::size_t pos = close + 2;
            for (int field = 3; field < 41 && pos < text.size(); ++field)
            {
                const auto space = text.find (' ', pos);
                pos = space == std::string::npos ? text.size() : space + 1;
            }
            if (pos < text.size() && std::atoi (text.c_str() + pos) != SCHED_OTHER)
                ++count;
        }
        ::closedir (d);
    }
    return count;
}

// utime + stime of a process from /proc, in seconds.
double processCpuSeconds (pid_t pid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string text;
    std::getline (in, text);
    const auto close = text.rfind (')');
    if (close == std::string::npos)
        return 0;
    // Fields after the command: state is field 3; utime and stime are fields 14 and 15.
    std::size_t pos = close + 2;
    unsigned long long utime = 0, stime = 0;
    for (int field = 3; field <= 15 && pos < text.size(); ++field)
    {
        const auto next = text.find (' ', pos);
        const auto value = text.substr (pos, next - pos);
        if (field == 14)
            utime = std::strtoull (value.c_str(), nullptr, 10);
        if (field == 15)
            stime = std::strtoull (value.c_str(), nullptr, 10);
        pos = next == std::string::npos ? text.size() : next + 1;
    }
    return static_cast<double> (utime + stime) / static_cast<double> (sysconf (_SC_CLK_TCK));
}

// The daemon this probe started: ended on every way out, a signal included (see endDaemon).
volatile sig_atomic_t startedDaemon = 0;

// [any, signal handlers too] Only async-signal-safe calls.
void endDaemon() noexcept
{
    const pid_t pid = static_cast<pid_t> (startedDaemon);
    if (pid <= 0)
        return;
    startedDaemon = 0;
    ::kill (pid, SIGTERM);
    ::waitpid (pid, nullptr, 0);
}

void endDaemonAndDie (int signal)
{
    endDaemon();
    ::signal (signal, SIG_DFL);
    ::raise (signal);
}

// Whether the daemon answering on `socket` is process `pid`.
bool answersAs (const std::string& socket, pid_t pid)
{
    sockaddr_un addr {};
    if (socket.size() >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::strncpy (addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    const int fd = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ucred peer {};
    socklen_t length = sizeof peer;
    const bool same = ::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) == 0
                      && ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == pid;
    ::close (fd);
    return same;
}

pid_t startDaemon (const std::string& program, const std::string& socket, int framesPerWake)
{
    std::string a0 = program, a1 = socket, a2 = "--ramp", a3 = "--frames-per-wake", a4 = std::to_string (framesPerWake);
    char* argv[] = { a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr };
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return 0;
    if (pid == 0)
    {
        // Should the probe die in a way no handler sees (SIGKILL, a crash), its daemon ends too.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit (1);
        ::execv (program.c_str(), argv);
        ::_exit (127);
    }
    startedDaemon = pid;
    // Wait until it answers on the socket itself: a daemon already there refuses to start and
    // ends (the deadline only turns a daemon that never comes up into an error).
    for (int i = 0; i < 500; ++i)
    {
        if (::waitpid (pid, nullptr, WNOHANG) == pid)
        {
            startedDaemon = 0;
            return 0;
        }
        if (answersAs (socket, pid))
            return pid;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    endDaemon();
    return 0;
}

constexpr const char* usage =
    "usage: plekdrvprobe <socket> [--seconds S | --periods N] [--latency SAMPLES] [--rate HZ]\n"
    "                    [--daemon PLEKDRVD [--frames-per-wake N]] [--abandon]\n"
    "       plekdrvprobe --baseline [--seconds S] [--latency SAMPLES] [--rate HZ]\n"
    "  --seconds S          stream for S seconds (up to 86400)\n"
    "  --periods N          stream until N periods arrived (default 100)\n"
    "  --latency SAMPLES    period size: 45 48 64 88 96 128 144 160 192 224 256 288 320 384 448 512\n"
    "  --rate HZ            44100, 48000 or 96000\n"
    "  --daemon PLEKDRVD    start that daemon on the socket with --ramp, and end it on the way out\n"
    "  --frames-per-wake N  passed to the daemon started (1 to 16)\n"
    "  --abandon            exit while streaming, as a program that dies would\n"
    "  --baseline           the machine's floor: two processes signalling each period, no driver\n"
    "  --help               this text\n";

constexpr int latencySizes[] = { 45, 48, 64, 88, 96, 128, 144, 160, 192, 224, 256, 288, 320, 384, 448, 512 };

bool parseLatency (const char* text, int& latency)
{
    long long n = 0;
    if (plektra::daemon::commandLine::whole ("plekdrvprobe", "--latency", text, 1, 512, n))
        for (int size : latencySizes)
            if (size == n)
            {
                latency = size;
                return true;
            }
    std::fprintf (stderr, "plekdrvprobe: --latency takes one of 45 48 64 88 96 128 144 160 192 224 256 288 320 384 448 512\n");
    return false;
}

bool parseRate (const char* text, int& rate)
{
    long long n = 0;
    if (plektra::daemon::commandLine::whole ("plekdrvprobe", "--rate", text, 1, 1000000, n) && (n == 44100 || n == 48000 || n == 96000))
    {
        rate = static_cast<int> (n);
        return true;
    }
    std::fprintf (stderr, "plekdrvprobe: --rate takes 44100, 48000 or 96000\n");
    return false;
}
} // namespace

// The two processes of --baseline; each prints its own CPU percent.
int runBaseline (double seconds, std::int64_t periodNs)
{
    const int bell = ::eventfd (0, EFD_CLOEXEC);
    if (bell < 0)
        return 1;
    const auto periods = static_cast<long long> (seconds * 1e9 / static_cast<double> (periodNs));
    const pid_t waiter = ::fork();
    if (waiter < 0)
        return 1;
    if (waiter == 0)
    {
        plektra::device::raiseCurrentToRealtime (0);
        const double before = threadCpuSeconds();
        for (long long seen = 0; seen < periods;)
        {
            std::uint64_t n = 0;
            if (::read (bell, &n, sizeof n) == sizeof n)
                seen += static_cast<long long> (n);
        }
        std::printf ("baselineWaiterCpuPercent=%.2f\n", 100.0 * (threadCpuSeconds() - before) / seconds);
        std::fflush (stdout);
        ::_exit (0);
    }
    plektra::device::raiseCurrentToRealtime (5);
    const double before = threadCpuSeconds();
    timespec next {};
    clock_gettime (CLOCK_MONOTONIC, &next);
    for (long long i = 0; i < periods; ++i)
    {
        next.tv_nsec += static_cast<long> (periodNs);
        while (next.tv_nsec >= 1'000'000'000)
        {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        const std::uint64_t one = 1;
        [[maybe_unused]] auto w = ::write (bell, &one, sizeof one);
    }
    std::printf ("baselineSignallerCpuPercent=%.2f\n", 100.0 * (threadCpuSeconds() - before) / seconds);
    std::fflush (stdout);
    int status = 0;
    ::waitpid (waiter, &status, 0);
    ::close (bell);
    return 0;
}

int main (int argc, char** argv)
{
    namespace cl = plektra::daemon::commandLine;
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]) == "--help" || std::string (argv[i]) == "-h")
        {
            std::fputs (usage, stdout);
            return 0;
        }
    if (argc >= 2 && std::string (argv[1]) == "--baseline")
    {
        double seconds = 10;
        int latency = 128, rate = 44100;
        for (int i = 2; i < argc; ++i)
        {
            const std::string a = argv[i];
            const char* v = a == "--seconds" || a == "--latency" || a == "--rate" ? cl::valueOf ("plekdrvprobe", argc, argv, i) : nullptr;
            if (a == "--seconds" && v != nullptr && cl::decimal ("plekdrvprobe", "--seconds", v, 0.001, 86400, seconds))
                continue;
            if (a == "--latency" && v != nullptr && parseLatency (v, latency))
                continue;
            if (a == "--rate" && v != nullptr && parseRate (v, rate))
                continue;
            if (a != "--seconds" && a != "--latency" && a != "--rate")
                std::fprintf (stderr, "plekdrvprobe: unknown option %s\n%s", a.c_str(), usage);
            return 2;
        }
        return runBaseline (seconds, static_cast<std::int64_t> (1e9 * latency / rate));
    }
    if (argc < 2 || argv[1][0] == '-')
    {
        std::fputs (usage, stderr);
        return 2;
    }
    const std::string socket = argv[1];
    double seconds = 0;
    long long wantedPeriods = 100;
    int latency = 0, rate = 0;
    bool abandon = false;
    int framesPerWake = 1;
    std::string daemonProgram;
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--abandon")
        {
            abandon = true;
            continue;
        }
        const bool takesValue = a == "--seconds" || a == "--periods" || a == "--latency" || a == "--rate" || a == "--daemon"
                                || a == "--frames-per-wake";
        if (! takesValue)
        {
            std::fprintf (stderr, "plekdrvprobe: unknown option %s\n%s", a.c_str(), usage);
            return 2;
        }
        const char* v = cl::valueOf ("plekdrvprobe", argc, argv, i);
        long long n = 0;
        bool good = v != nullptr;
        if (good && a == "--seconds")
            good = cl::decimal ("plekdrvprobe", "--seconds", v, 0.001, 86400, seconds);
        else if (good && a == "--periods")
            good = cl::whole ("plekdrvprobe", "--periods", v, 1, 1'000'000'000, wantedPeriods);
        else if (good && a == "--latency")
            good = parseLatency (v, latency);
        else if (good && a == "--rate")
            good = parseRate (v, rate);
        else if (good && a == "--daemon")
            daemonProgram = v;
        else if (good && a == "--frames-per-wake" && (good = cl::whole ("plekdrvprobe", "--frames-per-wake", v, 1, 16, n)))
            framesPerWake = static_cast<int> (n);
        if (! good)
            return 2;
    }
    // The daemon it starts ends with it, whichever way it ends.
    struct sigaction ending {};
    ending.sa_handler = endDaemonAndDie;
    sigemptyset (&ending.sa_mask);
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        ::sigaction (signal, &ending, nullptr);
    struct DaemonEnder
    {
        ~DaemonEnder() { endDaemon(); }
    } daemonEnder;
    pid_t daemonPid = 0;
    if (! daemonProgram.empty() && (daemonPid = startDaemon (daemonProgram, socket, framesPerWake)) == 0)
    {
        std::printf ("error=daemon\n");
        return 1;
    }
    if (daemonPid != 0)
    {
        std::printf ("daemonPid=%d\n", static_cast<int> (daemonPid));
        std::fflush (stdout);
    }
    plektra::device::DeviceIo::setCurrent (std::make_shared<plektra::daemon::DaemonDeviceIo> (socket));
    // The rate first: the interface keeps the latency it can give at the rate it runs at, so a
    // latency asked before a change of rate is the old rate's.
    if (rate > 0)
    {
        const int code = rate == 44100 ? 0 : rate == 48000 ? 1 : rate == 96000 ? 2 : -1;
        if (code < 0 || SetSamplerate (static_cast<Status_Samplerate> (code)) != 0)
            std::printf ("warning=rate refused\n");
    }
    if (latency > 0)
    {
        int code = -1;
        for (int i = 0; i < 16; ++i)
            if (latencySizes[i] == latency)
                code = i;
        if (code < 0 || SetLatencySamples (static_cast<Status_Latency> (code)) != 0)
            std::printf ("warning=latency refused\n");
    }
    auto qsr = std::make_unique<AudioQSR>();
    if (qsr->openDevice (nullptr) != 0)
    {
        std::printf ("error=open\n");
        return 1;
    }
    probe.bufferSize = qsr->getFixedBufferSamples();
    if (Status_Samplerate running = Status_Samplerate_44100; GetSamplerate (&running) == 0)
        probe.sixteenBit = running == Status_Samplerate_96000;
    probe.status = static_cast<CQsr*> (qsr->getQSR())->getStatusArea();
    qsr->setUserCallback (onPeriod);
    const double daemonCpuBefore = daemonPid != 0 ? processCpuSeconds (daemonPid) : 0;
    const auto began = std::chrono::steady_clock::now();
    if (qsr->start() != 0)
    {
        std::printf ("error=start\n");
        return 1;
    }
    std::printf ("bufferSize=%d\n", probe.bufferSize);
    std::fflush (stdout);
    const auto deadline = began + std::chrono::duration<double> (seconds > 0 ? seconds + 30 : 60);
    while ((seconds > 0 ? std::chrono::steady_clock::now() - began < std::chrono::duration<double> (seconds)
                        : probe.periods.load() < wantedPeriods)
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    if (abandon)
    {
        std::printf ("abandoned=%lld\n", probe.periods.load());
        std::fflush (stdout);
        endDaemon();
        ::_exit (0);
    }
    const long long forcedSwitches = probe.tid.load() != 0 ? involuntarySwitches (probe.tid.load()) : -1;
    const int daemonRealtime = daemonPid != 0 ? realtimeThreads (daemonPid) : -1;
    qsr->stop();
    const double daemonCpu = daemonPid != 0 ? processCpuSeconds (daemonPid) - daemonCpuBefore : 0;
    qsr->closeDevice();
    qsr.reset();
    Status_Samplerate rateCode = Status_Samplerate_44100;
    GetSamplerate (&rateCode);
    const int sampleRate = rateCode == Status_Samplerate_96000 ? 96000 : rateCode == Status_Samplerate_48000 ? 48000 : 44100;
    const double expected = elapsed * (sampleRate > 0 ? sampleRate : 44100) / probe.bufferSize;
    std::printf ("periods=%lld\nexpectedPeriods=%.0f\ngaps=%lld\nlostFrames=%lld\nlostPeriods=%.1f\nzeroPeriods=%lld\nseconds=%.3f\n", probe.periods.load(),
                 expected, probe.gaps.load(), probe.lostFrames.load(), static_cast<double> (probe.lostFrames.load()) / probe.bufferSize,
                 probe.zeroPeriods.load(), elapsed);
    std::printf ("streamThreadCpu=%.3f\nstreamThreadCpuPercent=%.2f\n", probe.lastCpu.load() - probe.firstCpu.load(),
                 100.0 * (probe.lastCpu.load() - probe.firstCpu.load()) / elapsed);
    std::printf ("processCpuPercent=%.2f\n", 100.0 * processCpuSeconds (::getpid()) / elapsed);
    std::printf ("streamThreadPolicy=%s\nstreamThreadForcedSwitches=%lld\nlongestPeriodIntervalMs=%.2f\nmostPeriodsReady=%u\n",
                 probe.policy == SCHED_FIFO ? "fifo" : probe.policy == SCHED_RR ? "rr" : "other", forcedSwitches,
                 probe.longestInterval * 1000, probe.mostReady);
    for (int i = 0; i < probe.gapCount; ++i)
    {
        const auto& g = probe.gapRecords[i];
        const bool ringRestart = g.frames > 0 && g.frames % (7LL * probe.bufferSize) == 0;
        std::printf ("gap=%.3fs (monotonic %.3f) lost=%lld frames (%.1f periods) after=%.2fms ready=%u cause=%s\n", g.at, g.at + probe.firstTime, g.frames,
                     static_cast<double> (g.frames) / probe.bufferSize, g.sincePrevious, g.ready,
                     ! ringRestart ? "frames missing before the driver's slot ring"
                     : g.sincePrevious * sampleRate / 1000.0 >= 7.0 * probe.bufferSize
                         ? "ring restart: no period reached this thread for that long (see the daemon's clock stalls)"
                         : "ring restart: hand-backs reached the driver late");
    }
    if (daemonPid != 0)
    {
        std::printf ("daemonCpu=%.3f\ndaemonCpuPercent=%.2f\ndaemonRealtimeThreads=%d\n", daemonCpu, 100.0 * daemonCpu / elapsed,
                     daemonRealtime);
        endDaemon();
    }
    const bool reached = seconds > 0 || probe.periods.load() >= wantedPeriods;
    return reached ? 0 : 1;
}
