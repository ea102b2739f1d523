#include "device/virtual/JackSoundPort.h"

#if PLEKTRA_HAVE_JACK
#include <jack/jack.h>
#include <jack/thread.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace plektra::device
{
#if PLEKTRA_HAVE_JACK
namespace
{
// The JACK server's process: the peer of the socket libjack keeps open to the server, whose name
// is jack_<server>_<uid>_0 in the server's folder. 0 where there is none (PipeWire's JACK).
pid_t jackServerProcess()
{
    DIR* fds = ::opendir ("/proc/self/fd");
    if (fds == nullptr)
        return 0;
    pid_t found = 0;
    while (const dirent* entry = ::readdir (fds))
    {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi (entry->d_name);
        sockaddr_un peer {};
        socklen_t length = sizeof peer;
        if (::getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &length) != 0 || peer.sun_family != AF_UNIX
            || length <= offsetof (sockaddr_un, sun_path) || peer.sun_path[0] == 0)
            continue;
        const std::string path (peer.sun_path, ::strnlen (peer.sun_path, length - offsetof (sockaddr_un, sun_path)));
        const auto slash = path.rfind ('/');
        if (path.compare (slash == std::string::npos ? 0 : slash + 1, 5, "jack_") != 0)
            continue;
        ucred who {};
        socklen_t size = sizeof who;
        if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &who, &size) == 0 && who.pid > 0 && who.pid != ::getpid())
        {
            found = who.pid;
            break;
        }
    }
    ::closedir (fds);
    return found;
}

// Fields of /proc/<pid>/task/<tid>/stat after the command's closing parenthesis, from field 3 on.
std::vector<std::string> threadStat (pid_t pid, pid_t tid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/task/" + std::to_string (tid) + "/stat");
    const std::string text ((std::istreambuf_iterator<char> (in)), {});
    const auto close = text.rfind (')');
    std::vector<std::string> fields;
    if (close == std::string::npos)
        return fields;
    std::istringstream rest (text.substr (close + 1));
    for (std::string f; rest >> f;)
        fields.push_back (f);
    return fields;
}

// The server's thread of the highest real-time priority: the one that runs its driver and wakes
// the clients each period. 0 when none runs at a real-time priority.
pid_t jackServerThread (pid_t server)
{
    pid_t best = 0;
    int bestPriority = 0;
    const std::string folder = "/proc/" + std::to_string (server) + "/task";
    DIR* tasks = ::opendir (folder.c_str());
    if (tasks == nullptr)
        return 0;
    while (const dirent* entry = ::readdir (tasks))
    {
        const pid_t tid = std::atoi (entry->d_name);
        if (tid <= 0)
            continue;
        // Fields 40 and 41: the real-time priority and the policy (1 FIFO, 2 RR).
        const auto f = threadStat (server, tid);
        if (f.size() < 39)
            continue;
        const int priority = std::atoi (f[37].c_str()), policy = std::atoi (f[38].c_str());
        if ((policy == SCHED_FIFO || policy == SCHED_RR) && priority > bestPriority)
            best = tid, bestPriority = priority;
    }
    ::closedir (tasks);
    return best;
}

// The CPU a thread last ran on (field 39), -1 once it is gone.
int lastCpuOf (pid_t pid, pid_t tid)
{
    const auto f = threadStat (pid, tid);
    return f.size() < 37 ? -1 : std::atoi (f[36].c_str());
}
} // namespace

struct JackSoundPort::Impl
{
    JackSoundPort& owner;
    jack_client_t* client = nullptr;
    jack_port_t* inputs[2] {};
    jack_port_t* outputs[2] {};
    std::atomic<bool> shutDown { false };

    std::atomic<int> avoidCpu { -1 };

    // Following the server's thread (see follow()).
    pid_t serverPid = 0, serverThread = 0;
    std::atomic<int> sharedCpu { -1 };
    std::thread follower;
    std::mutex followLock;
    std::condition_variable followWake;
    bool stopFollowing = false;

    explicit Impl (JackSoundPort& o) : owner (o) {}
    ~Impl()
    {
        if (follower.joinable())
        {
            {
                std::lock_guard<std::mutex> g (followLock);
                stopFollowing = true;
            }
            followWake.notify_all();
            follower.join();
        }
        if (client != nullptr)
        {
            if (! shutDown.load())
                jack_deactivate (client);
            jack_client_close (client);
        }
    }

    // [JACK's process thread] Each cycle: only the rings, then the cycle handed back to the
    // server, and only then the bus clock's semaphore. The post wakes a thread on another CPU,
    // which costs the calling CPU a moment in the kernel (in a virtual machine, an exit to the
    // host, which may run something else before it returns): done after the signal, that moment
    // is no longer part of the server's cycle, whose next client is already running.
    // Not noexcept: libjack ends the thread by cancelling it, which unwinds through here.
    static void* cycles (void* arg)
    {
        auto& self = *static_cast<Impl*> (arg);
        for (;;)
        {
            const jack_nframes_t frames = jack_cycle_wait (self.client);
            if (frames == 0)
            {
                // No cycle will come (the server let go of us): the bus goes by the monotonic
                // clock, and says so, instead of this thread spinning.
                self.owner.markLost();
                return nullptr;
            }
            self.owner.systemPeriodPlanar (static_cast<const float*> (jack_port_get_buffer (self.inputs[0], frames)),
                                           static_cast<const float*> (jack_port_get_buffer (self.inputs[1], frames)),
                                           static_cast<float*> (jack_port_get_buffer (self.outputs[0], frames)),
                                           static_cast<float*> (jack_port_get_buffer (self.outputs[1], frames)),
                                           static_cast<int> (frames));
            jack_cycle_signal (self.client, 0);
            self.owner.wakeClock();
        }
    }
    // [JACK's thread] Counted in both directions: JACK does not say which one ran late.
    static int xrun (void* arg) noexcept
    {
        static_cast<Impl*> (arg)->owner.noteSystemXrun (true, true);
        return 0;
    }
    // [JACK's thread] The server quit or threw us out.
    static void shutdown (void* arg) noexcept
    {
        auto& self = *static_cast<Impl*> (arg);
        self.shutDown.store (true);
        self.owner.markLost();
    }
    // [JACK's process thread, once, before its first period] Every CPU it may use but the clock's.
    static void threadStarts (void* arg) noexcept
    {
        const int cpu = static_cast<Impl*> (arg)->avoidCpu.load();
        cpu_set_t allowed;
        CPU_ZERO (&allowed);
        if (cpu < 0 || cpu >= CPU_SETSIZE || sched_getaffinity (0, sizeof allowed, &allowed) != 0 || ! CPU_ISSET (cpu, &allowed)
            || CPU_COUNT (&allowed) < 2)
            return;
        CPU_CLR (cpu, &allowed);
        sched_setaffinity (0, sizeof allowed, &allowed);
    }
    // [message] A real-time server's thread wakes this client's thread every period. Woken on
    // another CPU, the client waits for that CPU to notice the wake-up; a CPU that idles (in a
    // virtual machine, one the host has to schedule first) may take milliseconds, past the
    // period's end. On the server's own CPU the client simply runs once the server's thread has
    // woken everyone and waits, which is microseconds later: the server's thread runs only a moment
    // each period. So this thread goes where the server's thread runs, and follows it should it
    // move (looked at once a second, off the audio thread).
    void follow()
    {
        if (jack_is_realtime (client) == 0 || (serverPid = jackServerProcess()) <= 0 || (serverThread = jackServerThread (serverPid)) <= 0)
            return;
        place();
        follower = std::thread ([this] {
            std::unique_lock<std::mutex> g (followLock);
            while (! followWake.wait_for (g, std::chrono::seconds (1), [this] { return stopFollowing; }))
                if (! place())
                    return;
        });
    }
    // The process thread onto the CPU the server's thread last ran on; where that is the bus
    // clock's, anywhere but there. False once the server's thread is gone.
    bool place()
    {
        const int cpu = lastCpuOf (serverPid, serverThread);
        if (cpu < 0)
            return false;
        cpu_set_t mine, wanted, now;
        CPU_ZERO (&mine);
        CPU_ZERO (&wanted);
        CPU_ZERO (&now);
        if (cpu >= CPU_SETSIZE || sched_getaffinity (0, sizeof mine, &mine) != 0)
            return true;
        const int avoid = avoidCpu.load();
        if (cpu != avoid && CPU_ISSET (cpu, &mine))
            CPU_SET (cpu, &wanted);
        else
        {
            wanted = mine;
            if (avoid >= 0 && avoid < CPU_SETSIZE && CPU_COUNT (&mine) > 1)
                CPU_CLR (avoid, &wanted);
        }
        // Looked at each time: the thread's own start (threadStarts) may come after the first look.
        const pthread_t thread = jack_client_thread_id (client);
        if (pthread_getaffinity_np (thread, sizeof now, &now) == 0 && CPU_EQUAL (&now, &wanted))
            return true;
        if (pthread_setaffinity_np (thread, sizeof wanted, &wanted) == 0)
            sharedCpu.store (CPU_COUNT (&wanted) == 1 ? cpu : -2);
        return true;
    }
    static int latencyFrames (jack_port_t* port, jack_latency_callback_mode_t mode)
    {
        jack_latency_range_t range {};
        jack_port_get_latency_range (port, mode, &range);
        return static_cast<int> (range.max);
    }
};

bool JackSoundPort::isAvailable()
{
    return true;
}

namespace
{
// libjack's own messages would go to stderr unasked; every failure is told in our own words.
void quietJack (const char*) {}
} // namespace

JackSoundPort::JackSoundPort (const std::string& name, const std::string& serverName, int clockCpu)
    : impl (std::make_unique<Impl> (*this)), server (serverName)
{
    impl->avoidCpu.store (clockCpu);
    jack_set_error_function (&quietJack);
    jack_set_info_function (&quietJack);
    jack_status_t status {};
    const auto options = static_cast<jack_options_t> (JackNoStartServer | (server.empty() ? 0 : JackServerName));
    impl->client = server.empty() ? jack_client_open (name.c_str(), options, &status)
                                  : jack_client_open (name.c_str(), options, &status, server.c_str());
    if (impl->client == nullptr)
    {
        error = "no JACK server answers" + (server.empty() ? std::string() : " as \"" + server + "\"");
        impl.reset();
        return;
    }
    const char* inNames[2] = { "in_1", "in_2" };
    const char* outNames[2] = { "out_1", "out_2" };
    for (int c = 0; c < 2; ++c)
    {
        impl->inputs[c] = jack_port_register (impl->client, inNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        impl->outputs[c] = jack_port_register (impl->client, outNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    }
    if (impl->inputs[0] == nullptr || impl->inputs[1] == nullptr || impl->outputs[0] == nullptr || impl->outputs[1] == nullptr)
    {
        error = "cannot register the JACK client's ports";
        impl.reset();
        return;
    }
    if (! prepare (static_cast<int> (jack_get_sample_rate (impl->client)), static_cast<int> (jack_get_buffer_size (impl->client)), 0, 0))
    {
        impl.reset();
        return;
    }
    jack_on_shutdown (impl->client, &Impl::shutdown, impl.get());
    jack_set_thread_init_callback (impl->client, &Impl::threadStarts, impl.get());
    if (jack_set_process_thread (impl->client, &Impl::cycles, impl.get()) != 0
        || jack_set_xrun_callback (impl->client, &Impl::xrun, impl.get()) != 0 || jack_activate (impl->client) != 0)
    {
        error = "cannot start the JACK client";
        opened = false;
        impl.reset();
        return;
    }
    // A real-time server runs its own thread and every client's process thread at fixed FIFO
    // priorities. The bus clock and the stream threads behind it only follow the periods those
    // threads deliver; above them, they would take a CPU from the server or from another
    // client's callback in the middle of its period, and a kernel that preempts only at its
    // own points may give it back milliseconds later. Under them, they wait the few microseconds
    // a callback lasts, which the rings' pre-fill covers.
    if (jack_is_realtime (impl->client) != 0)
        if (const int client = jack_client_real_time_priority (impl->client); client > 0)
            setFollowerPriority (std::max (1, client - 1));
    impl->follow();
    updateLatency();
}

JackSoundPort::~JackSoundPort()
{
    impl.reset();
}

std::string JackSoundPort::clientName() const
{
    return impl ? jack_get_client_name (impl->client) : "";
}

bool JackSoundPort::processThreadMayRunOn (int cpu) const
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    return impl && cpu >= 0 && cpu < CPU_SETSIZE
           && pthread_getaffinity_np (jack_client_thread_id (impl->client), sizeof allowed, &allowed) == 0 && CPU_ISSET (cpu, &allowed);
}

int JackSoundPort::serverCpu() const
{
    return impl ? impl->sharedCpu.load() : -1;
}

int JackSoundPort::shareCpuWithClock()
{
    if (! impl || impl->serverThread <= 0)
        return -1;
    std::lock_guard<std::mutex> g (impl->followLock);
    impl->avoidCpu.store (-1);
    impl->place();
    return impl->sharedCpu.load();
}

std::string JackSoundPort::threadPlacement() const
{
    const int cpu = serverCpu();
    if (cpu < 0)
        return {};
    return "JACK's thread for this client runs on CPU " + std::to_string (cpu)
           + ", where the server's own thread runs, so that the server wakes it without waking another CPU";
}

std::string JackSoundPort::describe() const
{
    // Without a name the client went to $JACK_DEFAULT_SERVER, else to "default".
    const char* fallback = std::getenv ("JACK_DEFAULT_SERVER");
    const std::string name = ! server.empty() ? server : fallback != nullptr && *fallback != 0 ? fallback : "default";
    return "JACK server \"" + name + "\" (client " + clientName() + ") at "
           + std::to_string (systemRate()) + " Hz, " + std::to_string (systemPeriod()) + " frames a period";
}

std::string JackSoundPort::lostReason() const
{
    return "the JACK server quit";
}

void JackSoundPort::updateLatency()
{
    if (! impl)
        return;
    setSystemLatency (std::max (Impl::latencyFrames (impl->inputs[0], JackCaptureLatency), Impl::latencyFrames (impl->inputs[1], JackCaptureLatency)),
                      std::max (Impl::latencyFrames (impl->outputs[0], JackPlaybackLatency),
                                Impl::latencyFrames (impl->outputs[1], JackPlaybackLatency)));
}

bool JackSoundPort::connectSystemPorts()
{
    if (! impl)
        return false;
    int made = 0;
    // The server's physical capture ports are outputs of the graph, its playback ports inputs.
    if (const char** capture = jack_get_ports (impl->client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput))
    {
        for (int c = 0; c < 2 && capture[c] != nullptr; ++c)
            made += jack_connect (impl->client, capture[c], jack_port_name (impl->inputs[c])) == 0 ? 1 : 0;
        jack_free (capture);
    }
    if (const char** playback = jack_get_ports (impl->client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput))
    {
        for (int c = 0; c < 2 && playback[c] != nullptr; ++c)
            made += jack_connect (impl->client, jack_port_name (impl->outputs[c]), playback[c]) == 0 ? 1 : 0;
        jack_free (playback);
    }
    updateLatency();
    return made > 0;
}

bool JackSoundPort::connectLoop (int output, int input)
{
    if (! impl || output < 0 || output > 1 || input < 0 || input > 1)
        return false;
    const bool ok = jack_connect (impl->client, jack_port_name (impl->outputs[output]), jack_port_name (impl->inputs[input])) == 0;
    updateLatency();
    return ok;
}
#else
struct JackSoundPort::Impl
{
};

bool JackSoundPort::isAvailable()
{
    return false;
}
JackSoundPort::JackSoundPort (const std::string&, const std::string& s, int) : server (s)
{
    error = "built without JACK support";
}
JackSoundPort::~JackSoundPort() = default;
std::string JackSoundPort::clientName() const
{
    return {};
}
std::string JackSoundPort::describe() const
{
    return "JACK (not built in)";
}
std::string JackSoundPort::lostReason() const
{
    return "the JACK server quit";
}
void JackSoundPort::updateLatency() {}
bool JackSoundPort::processThreadMayRunOn (int) const
{
    return false;
}
int JackSoundPort::serverCpu() const
{
    return -1;
}
int JackSoundPort::shareCpuWithClock()
{
    return -1;
}
std::string JackSoundPort::threadPlacement() const
{
    return {};
}
bool JackSoundPort::connectSystemPorts()
{
    return false;
}
bool JackSoundPort::connectLoop (int, int)
{
    return false;
}
#endif
} // namespace plektra::device
