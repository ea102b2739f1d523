/*
 * Times two things: a word search through a generated XML library in memory, and one small HTTP
 * exchange with a local python server. The exchange is measured twice, once through the program's
 * own request code and once through curl, against one server process that both benchmarks share.
 * That server starts on first use and is stopped when the program ends, so its start-up must stay
 * outside the timed loops.
 */
#include "common/app/CPKPreferences.h"
#include "common/online/CPKOnLineRequest.h"
#include "common/online/CPKSearchXmlTree.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; posix_spawnp needs it to hand our environment to
// the child.
extern char** environ;

namespace
{
// A library of generated song and program items with the five searched attributes filled in.
std::unique_ptr<juce::XmlElement> makeLibrary (int items)
{
    static const char* const genres[] = { "blues rock", "jazz", "metal", "country", "funk", "live blues" };
    static const char* const artists[] = { "The Livewires", "Ann Example", "Delta Trio", "Bob Sample" };
    // The fixed seed gives each run the same artists and genres, so timings compare; only the IDs
    // differ from run to run.
    juce::Random random (42);
    auto library = std::make_unique<juce::XmlElement> ("Library");
    library->setAttribute ("Place", "Local");
    for (int i = 0; i < items; ++i)
    {
        auto* item = library->createNewChildElement ("Item");
        item->setAttribute ("Type", i % 3 == 0 ? "Music" : "Effect");
        item->setAttribute ("ID", juce::Uuid().toString());
        item->setAttribute ("Artist", artists[random.nextInt (4)]);
        item->setAttribute ("Name", "Track " + juce::String (i));
        item->setAttribute ("Album", "Album " + juce::String (i / 12));
        item->setAttribute ("SongName", "Song " + juce::String (i));
        item->setAttribute ("Genre", genres[random.nextInt (6)]);
    }
    return library;
}

void localSearch (benchmark::State& state)
{
    const auto library = makeLibrary (50000);
    const juce::Uuid id;
    for (auto _ : state)
    {
        // Both words occur together in the genre "live blues", or split between the artist "The
        // Livewires" and the genre "blues rock". The answer dies at the end of each round, so
        // freeing it is timed too.
        auto answer = CPKSearchXmlTree::search ("blues live", *library, id);
        benchmark::DoNotOptimize (answer.get());
    }
}
BENCHMARK (localSearch)->Unit (benchmark::kMillisecond);

// The stand-in server of the tests, plain HTTP on loopback (no TLS, so both clients time the same
// exchange without the handshake's spread).
struct Server
{
    Server()
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/plektra-online-bench-XXXXXX";
        dir = mkdtemp (pattern);
        const auto out = dir + "/out.txt";
        std::string script = std::string (PLEKTRA_SOURCE_DIR) + "/tests/common/online/online_server.py";
        std::string d = dir;
        char* argv[] = { (char*) "python3", script.data(), (char*) "--dir", d.data(), nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The child's standard output goes to a file, which the loop below polls for the port.
        posix_spawn_file_actions_addopen (&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnp (&pid, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy (&actions);
        // Waits up to 600 x 100 ms, one minute, opening the file afresh each time. Until "READY"
        // and a number can be read, port stays 0 and the loop goes on.
        for (int i = 0; i < 600 && port == 0; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            std::ifstream in (out);
            std::string word;
            if (in >> word && word == "READY")
                in >> port;
        }
    }
    ~Server()
    {
        // The child is reaped before its folder is deleted, so it can't still be writing there.
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
        juce::File (dir).deleteRecursively();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string (port); }

    std::string dir;
    pid_t pid = -1;
    int port = 0;
};

Server& server()
{
    static Server s;
    return s;
}

void onlineExchange (benchmark::State& state)
{
    auto* prefs = CPKPreferences::getInstance();
    prefs->setSavingEnabled (false);
    // Calling server() here starts it before the clock runs.
    prefs->setStringValue ("PlektraNet", "Settings", "Endpoint", server().url());
    for (auto _ : state)
    {
        auto outcome = CPKOnLineRequest::exchange (CPKOnLineRequest::Kind::favorite, { { "id", "0123456789abcdef0123456789abcdef" } },
                                                   nullptr, {});
        if (! outcome.reached)
            state.SkipWithError ("the stand-in server did not answer");
    }
    CPKPreferences::releaseInstance();
}
BENCHMARK (onlineExchange)->Unit (benchmark::kMillisecond)->Iterations (50);

// curl's own time_total for the same request: the peer's figure for one exchange.
void curlTimeTotal (benchmark::State& state)
{
    const auto url = server().url() + "/api/v1_0_0_0/search/favorite/index.aspx?id=0123456789abcdef0123456789abcdef";
    for (auto _ : state)
    {
        // The page is discarded, so the time is all that curl prints to the pipe.
        const std::string command = "curl -s -o /dev/null -A 'Plektra / 1.52.4' -w '%{time_total}' '" + url + "'";
        FILE* p = popen (command.c_str(), "r");
        double seconds = 0;
        if (p == nullptr || std::fscanf (p, "%lf", &seconds) != 1)
            state.SkipWithError ("curl did not run");
        if (p != nullptr)
            pclose (p);
        // Curl's figure is in seconds, as SetIterationTime expects; starting the shell and curl is
        // not counted.
        state.SetIterationTime (seconds);
    }
}
BENCHMARK (curlTimeTotal)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (50);
} // namespace
