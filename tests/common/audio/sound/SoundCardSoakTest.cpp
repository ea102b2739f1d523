#include "tests/common/audio/sound/SoundCardTone.h"

#include <cstdlib>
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
    ~TestClient()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }
    TestClient (const TestClient&) = delete;
    TestClient& operator= (const TestClient&) = delete;
};

// A client of the test's own that does nothing in its callback: the graph is never empty, and the
// server tells it of every xrun it counts, whoever caused it.
struct Bystander : TestClient
{
    std::atomic<int> xruns { 0 };

    explicit Bystander (const std::string& server) : TestClient ("plektra-bystander", server)
    {
        if (client == nullptr)
            return;
        jack_set_process_callback (client, [] (jack_nframes_t, void*) { return 0; }, nullptr);
        jack_set_xrun_callback (client, [] (void* self) {
            static_cast<Bystander*> (self)->xruns.fetch_add (1);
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

struct Share
{
    int xruns = 0;
    std::map<std::string, int> late;
    double seconds = 0;
};
} // namespace

// Our share of the xruns: one real-time dummy server, and the run cut into slices that take turns,
// in one the bystander alone, in the next plekdrvd streaming the program as well, so that both
// meet the same machine. A loaded machine's timer wakes late whoever runs; what plekdrvd adds
// must stay within a tenth of that, its own callback is never the one that was late, and its
// rings' fill wanders less than one period in every slice.
// PLEKTRA_SOAK_SECONDS (each side, 600), PLEKTRA_SOAK_FRAMES (256), PLEKTRA_SOAK_SLICES (5);
// PLEKTRA_SOAK_PLEKDRVD runs another build's daemon (a copy that a rebuild does not change mid-run).
TEST (SoundCardSoak, XrunsWithTheDaemonStreamingStayWithinATenthOfTheServersOwn)
{
    const double seconds = setting ("PLEKTRA_SOAK_SECONDS", 600.0);
    const int frames = static_cast<int> (setting ("PLEKTRA_SOAK_FRAMES", 256));
    const int slices = std::max (1, static_cast<int> (setting ("PLEKTRA_SOAK_SLICES", 5)));
    const auto slice = std::chrono::duration<double> (seconds / slices);
    const auto dir = test::freshDir ("sound-soak");
    const auto jackLog = dir / "jackd.log";
    test::JackTestServer server ("plektra-soak-" + std::to_string (::getpid()), 44100, frames, true, jackLog.string());
    ASSERT_TRUE (server.waitUntilUp());
    Bystander bystander (server.name);
    ASSERT_NE (bystander.client, nullptr);
    const auto socket = (dir / "plekdrv.sock").string();
    const std::string plekdrvd = std::getenv ("PLEKTRA_SOAK_PLEKDRVD") != nullptr ? std::getenv ("PLEKTRA_SOAK_PLEKDRVD") : PLEKTRA_PLEKDRVD;

    // The window measured: from `settle` after a start to the slice's end, so that neither side
    // counts the activation of a client.
    const auto settle = std::chrono::seconds (3);
    const auto measure = [&] (Share& share) {
        std::this_thread::sleep_for (settle);
        const auto from = sizeOf (jackLog);
        const int before = bystander.xruns.load();
        const auto began = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (slice);
        share.seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
        share.xruns += bystander.xruns.load() - before;
        for (const auto& [who, n] : lateClients (jackLog, from, sizeOf (jackLog)))
            share.late[who] += n;
    };
    Share without, standIn, with;
    double cpu = 0;
    for (int s = 0; s < slices; ++s)
    {
        measure (without);
        {
            StandIn other (server.name);
            ASSERT_NE (other.client, nullptr);
            measure (standIn);
        }
        test::DaemonChild daemon ({ plekdrvd, socket, "--virtual", "--sound=jack:" + server.name },
                                  dir / ("plekdrvd-" + std::to_string (s) + ".log"));
        ASSERT_TRUE (test::waitUntil ([&] { return daemon.text().find ("serving on") != std::string::npos; })) << daemon.text();
        {
            test::ProgramThroughDaemon program (socket);
            ASSERT_TRUE (program.start()) << daemon.text();
            const double busyBefore = processCpuSeconds (daemon.pid);
            const double secondsBefore = with.seconds;
            measure (with);
            cpu += 100.0 * (processCpuSeconds (daemon.pid) - busyBefore) / (with.seconds - secondsBefore) / slices;
        }
        const auto ended = daemon.stop();
        EXPECT_EQ (ended, "exit 0") << daemon.text();
        const auto log = daemon.text();
        std::smatch m;
        if (! std::regex_search (log, m,
                                        std::regex ("captureXruns=(\\d+) playXruns=(\\d+) captureShortFrames=(\\d+) playShortFrames=(\\d+) "
                                                    "captureFill=(-?\\d+)\\.\\.(-?\\d+) playFill=(-?\\d+)\\.\\.(-?\\d+) period=(\\d+) "
                                                    "preFill=\\d+ captureDrift=(-?\\d+)\\.\\.(-?\\d+) playDrift=(-?\\d+)\\.\\.(-?\\d+)")))
        {
            ADD_FAILURE() << "slice " << s << ": no closing counters from plekdrvd (" << ended << ")\n" << log;
            continue;
        }
        const int period = std::stoi (m[9]);
        std::printf ("slice %d: captureFill=%s..%s playFill=%s..%s (by the second %s..%s and %s..%s) period=%d captureXruns=%s playXruns=%s\n", s,
                     m[5].str().c_str(), m[6].str().c_str(), m[7].str().c_str(), m[8].str().c_str(), m[10].str().c_str(),
                     m[11].str().c_str(), m[12].str().c_str(), m[13].str().c_str(), period, m[1].str().c_str(), m[2].str().c_str());
        EXPECT_EQ (std::stoi (m[3]), 0) << log;
        EXPECT_EQ (std::stoi (m[4]), 0) << log;
        // A wake-up of the bus clock a period late shows in the fill seen at it; a drift shows in
        // the fill's average by the second.
        EXPECT_LT (std::stoi (m[11]) - std::stoi (m[10]), period) << log;
        EXPECT_LT (std::stoi (m[13]) - std::stoi (m[12]), period) << log;
        EXPECT_GE (std::stoi (m[11]), 0) << "the fill was never seen while streaming\n" << log;
    }
    server.stop();
    for (const auto* side : { &without, &standIn, &with })
    {
        std::printf ("%s: %d xruns in %.0f s at %d frames\n",
                     side == &with ? "with plekdrvd" : side == &standIn ? "with the stand-in client" : "without plekdrvd", side->xruns,
                     side->seconds, frames);
        for (const auto& [who, n] : side->late)
            std::printf ("  jackd: %d x %s\n", n, who.c_str());
    }
    std::printf ("daemonCpuPercent=%.2f\n", cpu);
    // "Triggered": the client was never scheduled before the deadline, which is the machine's doing;
    // "Running": it was still in its callback, which would be ours.
    EXPECT_EQ (with.late["plekdrvd was not finished, state = Running"], 0);
    EXPECT_LE (with.xruns, static_cast<int> (std::ceil (without.xruns * 1.1))) << "without plekdrvd: " << without.xruns;
}
