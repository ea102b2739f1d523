#include "tests/common/audio/sound/SoundCardTone.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <regex>

using namespace plektra;

namespace
{
double processCpuSeconds (pid_t pid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (in)), {});
    const auto close = text.rfind (')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields (text.substr (close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
    {
        if (i == 14)
            utime = std::stoull (f);
        if (i == 15)
            stime = std::stoull (f);
    }
    return static_cast<double> (utime + stime) / static_cast<double> (sysconf (_SC_CLK_TCK));
}

double setting (const char* name, double fallback)
{
    const char* v = std::getenv (name);
    return v != nullptr && *v != 0 ? std::atof (v) : fallback;
}

// A JACK client of the test's own on `server`, closed with its owner.
struct TestClient
{
    jack_client_t* client = nullptr;

    TestClient (const char* name, const std::string& server)
    {
        jack_status_t status {};
        client = jack_client_open (name, static_cast<jack_options_t> (JackNoStartServer | JackServerName), &status, server.c_str());
    }
    ~TestClient() { close(); }
    void close()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
            client = nullptr;
        }
    }
    TestClient (const TestClient&) = delete;
    TestClient& operator= (const TestClient&) = delete;
};

// A client of the test's own that does nothing in its callback: the graph is never empty, and the
// server tells it of every xrun it counts, whoever caused it. It keeps when each came, so that a
// slice tells whether its xruns came at its start or spread over it.
struct Bystander : TestClient
{
    static constexpr int kept = 1 << 14;
    std::atomic<int> xruns { 0 };
    std::array<std::atomic<std::int64_t>, kept> when {};   // steady clock, ns

    explicit Bystander (const std::string& server) : TestClient ("plektra-bystander", server)
    {
        if (client == nullptr)
            return;
        jack_set_process_callback (client, [] (jack_nframes_t, void*) { return 0; }, nullptr);
        jack_set_xrun_callback (client, [] (void* arg) {
            auto& self = *static_cast<Bystander*> (arg);
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            if (const int n = self.xruns.load(); n < kept)
                self.when[static_cast<std::size_t> (n)].store (std::chrono::duration_cast<std::chrono::nanoseconds> (now).count());
            self.xruns.fetch_add (1);
            return 0;
        }, this);
        jack_activate (client);
    }
};

// A client of the test's own in plekdrvd's place: the same ports, joined to the same system ports,
// copying its inputs to its outputs and nothing behind it. On a machine whose kernel lets a busy
// task hold a CPU for milliseconds, every client the server wakes each period is one more thread
// that can be woken late; this one tells what any client costs, so that what plekdrvd adds beyond
// it is what its own work costs.
struct StandIn : TestClient
{
    jack_port_t* in[2] {};
    jack_port_t* out[2] {};

    explicit StandIn (const std::string& server) : TestClient ("plektra-standin", server)
    {
        if (client == nullptr)
            return;
        for (int c = 0; c < 2; ++c)
        {
            in[c] = jack_port_register (client, c == 0 ? "in_1" : "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            out[c] = jack_port_register (client, c == 0 ? "out_1" : "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        }
        jack_set_process_callback (client, [] (jack_nframes_t frames, void* arg) {
            auto& self = *static_cast<StandIn*> (arg);
            for (int c = 0; c < 2; ++c)
                std::copy_n (static_cast<const float*> (jack_port_get_buffer (self.in[c], frames)), frames,
                             static_cast<float*> (jack_port_get_buffer (self.out[c], frames)));
            return 0;
        }, this);
        jack_activate (client);
        const char** capture = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput);
        const char** playback = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
        for (int c = 0; c < 2; ++c)
        {
            if (capture != nullptr && capture[0] != nullptr && capture[c] != nullptr)
                jack_connect (client, capture[c], jack_port_name (in[c]));
            if (playback != nullptr && playback[0] != nullptr && playback[c] != nullptr)
                jack_connect (client, jack_port_name (out[c]), playback[c]);
        }
        jack_free (capture);
        jack_free (playback);
    }
};

// What jackd wrote about late clients between two points of its log.
std::map<std::string, int> lateClients (const std::filesystem::path& log, std::streamoff from, std::streamoff to)
{
    std::ifstream jack (log);
    jack.seekg (from);
    std::map<std::string, int> late;
    for (std::string line; jack.tellg() >= 0 && jack.tellg() < to && std::getline (jack, line);)
        if (const auto at = line.find ("client = "); at != std::string::npos && line.find ("not finished") != std::string::npos)
            ++late[line.substr (at + 9)];
        else if (line.find ("TimedDriver::Process XRun") != std::string::npos)
            ++late["the server's own timer woke late"];
    return late;
}

std::streamoff sizeOf (const std::filesystem::path& p)
{
    std::error_code e;
    const auto size = std::filesystem::file_size (p, e);
    return e ? 0 : static_cast<std::streamoff> (size);
}

// The machine's CPU time so far (all CPUs, in clock ticks): busy, stolen by the host of a virtual
// machine (its CPUs were not run at all), and all of it.
struct MachineTime
{
    double busy = 0, stolen = 0, all = 0;

    static MachineTime now()
    {
        std::ifstream in ("/proc/stat");
        std::string cpu;
        double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        return { user + nice + system + irq + softirq, steal, user + nice + system + idle + iowait + irq + softirq + steal };
    }
    MachineTime operator- (const MachineTime& o) const { return { busy - o.busy, stolen - o.stolen, all - o.all }; }
    MachineTime& operator+= (const MachineTime& o)
    {
        busy += o.busy;
        stolen += o.stolen;
        all += o.all;
        return *this;
    }
};

// One side of the comparison: what the server counted in each of its slices.
struct Side
{
    std::string name;
    MachineTime machine;   // over the side's measured spans
    std::vector<int> xruns;                    // per slice
    std::vector<std::vector<double>> times;    // per slice: seconds into the measured span of each xrun
    std::map<std::string, int> late;
    double seconds = 0;

    int total() const { return std::accumulate (xruns.begin(), xruns.end(), 0); }
    // The xruns of slice `s` that came more than a second after the one before: one stall of the
    // machine often costs several periods in a row.
    int bursts (std::size_t s) const
    {
        int n = 0;
        for (std::size_t i = 0; i < times[s].size(); ++i)
            n += i == 0 || times[s][i] - times[s][i - 1] > 1.0 ? 1 : 0;
        return n;
    }
    int bursts() const
    {
        int n = 0;
        for (std::size_t s = 0; s < times.size(); ++s)
            n += bursts (s);
        return n;
    }
};

// What one with-plekdrvd slice's daemon said of its rings when it stopped.
struct Rings
{
    bool told = false;
    int period = 0;
    std::string text;
    int sharedCpu = -1;   // the CPU plekdrvd's JACK thread shared with the server's thread (-1: none)
};

std::string loadAverage()
{
    std::ifstream in ("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string timesOf (const std::vector<double>& times)
{
    constexpr std::size_t shown = 12;
    std::string text;
    char at[32];
    for (std::size_t i = 0; i < times.size() && i < shown; ++i)
    {
        std::snprintf (at, sizeof at, "%s%.1f", i == 0 ? "" : " ", times[i]);
        text += at;
    }
    if (times.size() > shown)
        text += " and " + std::to_string (times.size() - shown) + " more";
    return text.empty() ? "-" : text + " s";
}
} // namespace

// Our share of the xruns: one real-time dummy server, and the run cut into slices that take turns,
// in one the bystander alone, in the next a pass-through client of the test's own, in the next
// plekdrvd streaming the program as well, so that all three meet the same machine; each round
// starts with the side after the one the round before started with, so that no side always
// follows the same one. A loaded machine wakes every client it has to wake late, whoever it is:
// with plekdrvd the server counts at most a tenth more than it counts with the stand-in client,
// plus three times the square root of that count (the late wake-ups come at random), plekdrvd's
// own callback is never the one that was late, and its rings' fill wanders less than one period
// in every slice. A machine on which the server alone, with no client at all, misses
// its period in most slices is too busy to tell anything of ours: the test is then skipped with
// the figures.
// Every side pays the same start-up outside what is counted: each starts once, unmeasured, before
// the first slice (the first start of the daemon and of the program's engine in this process is
// the slowest), and each slice counts from `settle` after its side's start, so that no side counts
// the activation and connections of a client or the end of the one before.
// The slices are short against the spells in which a shared machine, or the host of a virtual one,
// is busy (a round of the three takes about half a minute): with long ones, one side can meet such
// a spell that the others never see. The whole run takes about ten minutes.
// PLEKTRA_SOAK_SECONDS (each side, 150), PLEKTRA_SOAK_FRAMES (256), PLEKTRA_SOAK_SLICES (20);
// PLEKTRA_SOAK_PLEKDRVD runs another build's daemon (a copy that a rebuild does not change mid-run).
TEST (SoundCardSoak, XrunsWithTheDaemonStreamingStayWithinATenthAndThreeSquareRootsOfAStandInClients)
{
    const double seconds = setting ("PLEKTRA_SOAK_SECONDS", 150.0);
    const int frames = static_cast<int> (setting ("PLEKTRA_SOAK_FRAMES", 256));
    const int slices = std::max (1, static_cast<int> (setting ("PLEKTRA_SOAK_SLICES", 20)));
    const auto slice = std::chrono::duration<double> (seconds / slices);
    const auto dir = test::freshDir ("sound-soak");
    const auto jackLog = dir / "jackd.log";
    const auto loadBefore = loadAverage();
    test::JackTestServer server ("plektra-soak-" + std::to_string (::getpid()), 44100, frames, true, jackLog.string());
    ASSERT_TRUE (server.waitUntilUp());
    Bystander bystander (server.name);
    ASSERT_NE (bystander.client, nullptr);
    // The clients' FIFO priority: the bystander's process thread is this process's only FIFO thread yet.
    test::waitUntil ([] { return test::highestFifoPriority (::getpid()) > 0; });
    const int clientPriority = test::highestFifoPriority (::getpid());
    const int serverPriority = test::highestFifoPriority (server.pid);
    int daemonPriority = 0, programPriority = 0;
    const auto socket = (dir / "plekdrv.sock").string();
    const std::string plekdrvd = std::getenv ("PLEKTRA_SOAK_PLEKDRVD") != nullptr ? std::getenv ("PLEKTRA_SOAK_PLEKDRVD") : PLEKTRA_PLEKDRVD;

    const auto settle = std::chrono::seconds (3);
    // The window measured: from `settle` after a side's start to the slice's end.
    const auto measure = [&] (Side& side) {
        std::this_thread::sleep_for (settle);
        const auto from = sizeOf (jackLog);
        const int before = bystander.xruns.load();
        const auto machineBefore = MachineTime::now();
        const auto began = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (slice);
        const auto ended = std::chrono::steady_clock::now();
        const int after = bystander.xruns.load();
        side.machine += MachineTime::now() - machineBefore;
        side.seconds += std::chrono::duration<double> (ended - began).count();
        side.xruns.push_back (after - before);
        auto& times = side.times.emplace_back();
        const auto start = std::chrono::duration_cast<std::chrono::nanoseconds> (began.time_since_epoch()).count();
        for (int i = before; i < after && i < Bystander::kept; ++i)
            times.push_back (static_cast<double> (bystander.when[static_cast<std::size_t> (i)].load() - start) * 1e-9);
        for (const auto& [who, n] : lateClients (jackLog, from, sizeOf (jackLog)))
            side.late[who] += n;
    };
    const auto standInSlice = [&] (Side* side) {
        StandIn other (server.name);
        ASSERT_NE (other.client, nullptr);
        if (side != nullptr)
            measure (*side);
        else
            std::this_thread::sleep_for (settle);
    };
    Side without { "without plekdrvd" }, standIn { "with the stand-in client" }, with { "with plekdrvd" };
    std::vector<double> cpu;
    std::vector<Rings> rings;
    // `s` below 0: the warm-up, which starts and stops the daemon and the program and counts nothing.
    const auto daemonSlice = [&] (int s) {
        test::DaemonChild daemon ({ plekdrvd, socket, "--virtual", "--sound=jack:" + server.name },
                                  dir / ("plekdrvd-" + (s < 0 ? std::string ("warm-up") : std::to_string (s)) + ".log"));
        ASSERT_TRUE (test::waitUntil ([&] { return daemon.text().find ("serving on") != std::string::npos; })) << daemon.text();
        {
            test::ProgramThroughDaemon program (socket);
            ASSERT_TRUE (program.start()) << daemon.text();
            if (s < 0)
                std::this_thread::sleep_for (settle);
            else
            {
                const double busyBefore = processCpuSeconds (daemon.pid);
                const double secondsBefore = with.seconds;
                measure (with);
                // Nothing of plekdrvd's or of the program's outranks the server's clients.
                daemonPriority = std::max (daemonPriority, test::highestFifoPriority (daemon.pid));
                programPriority = std::max (programPriority, test::highestFifoPriority (::getpid()));
                cpu.push_back (100.0 * (processCpuSeconds (daemon.pid) - busyBefore) / (with.seconds - secondsBefore));
            }
        }
        const auto ended = daemon.stop();
        EXPECT_EQ (ended, "exit 0") << daemon.text();
        if (s < 0)
            return;
        const auto log = daemon.text();
        std::smatch m;
        auto& r = rings.emplace_back();
        if (! std::regex_search (log, m,
                                 std::regex ("captureXruns=(\\d+) playXruns=(\\d+) captureShortFrames=(\\d+) playShortFrames=(\\d+) "
                                             "captureFill=(-?\\d+)\\.\\.(-?\\d+) playFill=(-?\\d+)\\.\\.(-?\\d+) period=(\\d+) "
                                             "preFill=\\d+ captureDrift=(-?\\d+)\\.\\.(-?\\d+) playDrift=(-?\\d+)\\.\\.(-?\\d+)")))
        {
            ADD_FAILURE() << "slice " << s << ": no closing counters from plekdrvd (" << ended << ")\n" << log;
            return;
        }
        r.told = true;
        r.period = std::stoi (m[9]);
        if (std::smatch c; std::regex_search (log, c, std::regex ("JACK's thread for this client runs on CPU (\\d+)")))
            r.sharedCpu = std::stoi (c[1]);
        r.text = "capture drift " + m[10].str() + ".." + m[11].str() + ", playback drift " + m[12].str() + ".." + m[13].str() + " (fill "
                 + m[5].str() + ".." + m[6].str() + " and " + m[7].str() + ".." + m[8].str() + "), the daemon's own xruns "
                 + m[1].str() + " and " + m[2].str() + ", short frames " + m[3].str() + " and " + m[4].str();
        EXPECT_EQ (std::stoi (m[3]), 0) << log;
        EXPECT_EQ (std::stoi (m[4]), 0) << log;
        // A wake-up of the bus clock a period late shows in the fill seen at it; a drift shows in
        // the fill's average by the second.
        EXPECT_LT (std::stoi (m[11]) - std::stoi (m[10]), r.period) << log;
        EXPECT_LT (std::stoi (m[13]) - std::stoi (m[12]), r.period) << log;
        EXPECT_GE (std::stoi (m[11]), 0) << "the fill was never seen while streaming\n" << log;
    };

    standInSlice (nullptr);
    daemonSlice (-1);
    for (int s = 0; s < slices && ! HasFatalFailure(); ++s)
        for (int turn = 0; turn < 3 && ! HasFatalFailure(); ++turn)
            switch ((s + turn) % 3)
            {
                case 0: measure (without); break;
                case 1: standInSlice (&standIn); break;
                default: daemonSlice (s); break;
            }
    if (HasFatalFailure())
        return;
    // The bystander leaves before the server ends, which would otherwise break its connection.
    bystander.close();
    server.stop();

    // The closing figures, in one block.
    const double meanCpu = cpu.empty() ? 0.0 : std::accumulate (cpu.begin(), cpu.end(), 0.0) / static_cast<double> (cpu.size());
    std::printf ("soak: %d frames a period at 44100 Hz, real-time server; %d slices of %.1f s a side, in rounds whose first side turns\n",
                 frames, slices, slice.count());
    std::printf ("soak: warm-up: every side started once for %d s before slice 0, and every slice counts from %d s after its side's start\n",
                 static_cast<int> (settle.count()), static_cast<int> (settle.count()));
    std::printf ("soak: load average before %s, after %s\n", loadBefore.c_str(), loadAverage().c_str());
    std::printf ("soak: xruns (bursts)  slice    without   stand-in   plekdrvd\n");
    for (std::size_t s = 0; s < static_cast<std::size_t> (slices); ++s)
        std::printf ("soak: xruns (bursts)  %5zu  %5d (%2d) %5d (%2d) %5d (%2d)\n", s, without.xruns[s], without.bursts (s), standIn.xruns[s],
                     standIn.bursts (s), with.xruns[s], with.bursts (s));
    std::printf ("soak: xruns (bursts)  total  %5d (%2d) %5d (%2d) %5d (%2d)  in %.0f, %.0f and %.0f s\n", without.total(), without.bursts(),
                 standIn.total(), standIn.bursts(), with.total(), with.bursts(), without.seconds, standIn.seconds, with.seconds);
    const auto share = [] (double part, double all) { return all > 0 ? 100.0 * part / all : 0.0; };
    std::printf ("soak: the machine over each side's spans (without, stand-in, plekdrvd): busy %.0f %%, %.0f %%, %.0f %%; "
                 "CPU time the host took from it %.1f %%, %.1f %%, %.1f %%\n",
                 share (without.machine.busy, without.machine.all), share (standIn.machine.busy, standIn.machine.all),
                 share (with.machine.busy, with.machine.all), share (without.machine.stolen, without.machine.all),
                 share (standIn.machine.stolen, standIn.machine.all), share (with.machine.stolen, with.machine.all));
    for (const auto* side : { &without, &standIn, &with })
    {
        std::printf ("soak: %s: %d xruns in %.0f s at %d frames\n", side->name.c_str(), side->total(), side->seconds, frames);
        for (std::size_t s = 0; s < side->times.size(); ++s)
            std::printf ("soak:   slice %zu at %s\n", s, timesOf (side->times[s]).c_str());
        for (const auto& [who, n] : side->late)
            std::printf ("soak:   jackd: %d x %s\n", n, who.c_str());
    }
    for (std::size_t s = 0; s < rings.size(); ++s)
        std::printf ("soak: rings slice %zu: %s\n", s, rings[s].told ? (rings[s].text + ", period " + std::to_string (rings[s].period)).c_str() : "not told");
    const auto shared = std::count_if (rings.begin(), rings.end(), [] (const Rings& r) { return r.sharedCpu >= 0; });
    std::printf ("soak: plekdrvd's JACK thread ran on the server thread's CPU in %td of %zu slices\n", shared, rings.size());
    std::string perSlice;
    for (double c : cpu)
        perSlice += (perSlice.empty() ? "" : " ") + std::to_string (c).substr (0, 4);
    std::printf ("soak: daemonCpuPercent=%.2f (slices %s)\n", meanCpu, perSlice.c_str());
    std::printf ("soak: FIFO priorities: jackd %d, its clients %d, plekdrvd's highest %d, this process's highest (the bystander and the "
                 "program's stream thread) %d\n",
                 serverPriority, clientPriority, daemonPriority, programPriority);
    if (clientPriority > 0)
    {
        EXPECT_LE (daemonPriority, clientPriority);
        EXPECT_LE (programPriority, clientPriority);
    }
    // "Triggered": the client was never scheduled before the deadline, which is the machine's doing;
    // "Running": it was still in its callback, which would be ours.
    EXPECT_EQ (with.late["plekdrvd was not finished, state = Running"], 0);
    const auto lateAlone = std::count_if (without.xruns.begin(), without.xruns.end(), [] (int n) { return n > 0; });
    std::printf ("soak: the server alone missed its period in %td of %d slices\n", lateAlone, slices);
    if (2 * lateAlone > slices)
        GTEST_SKIP() << "the machine was too busy to judge: the server alone, with no client, missed its period in " << lateAlone << " of "
                     << slices << " slices (xruns without a client " << without.total() << ", with the stand-in " << standIn.total()
                     << ", with plekdrvd " << with.total() << "; load average before " << loadBefore << ", after " << loadAverage() << ")";
    // Every client the server wakes meets the machine's late wake-ups; the stand-in is such a client
    // doing nothing of its own, so what plekdrvd adds beyond it is its own work's. The machine's
    // late wake-ups come at random, so two sides that meet the same ones still differ by about the
    // square root of their counts: 3 against 1 in 150 s each says nothing of either, and a tenth of
    // 1 would call it a fault. The allowance is a tenth more plus three such deviations.
    const double allowed = standIn.total() * 1.1 + 3.0 * std::sqrt (standIn.total() + 1.0);
    std::printf ("soak: plekdrvd may have %.1f xruns against the stand-in's %d\n", allowed, standIn.total());
    EXPECT_LE (with.total(), static_cast<int> (std::ceil (allowed)))
        << "with the stand-in client: " << standIn.total() << ", without a client: " << without.total();
}
