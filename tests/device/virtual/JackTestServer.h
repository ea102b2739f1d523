#pragma once

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// A JACK server of a test's own: jackd's dummy back end, named so that it meets no other server,
// ended by its process id.
namespace plektra::test
{
class JackTestServer
{
public:
    // `log`: where jackd's own messages go (none when empty); it names the client that was late at
    // each xrun.
    JackTestServer (const std::string& serverName, int rate, int period, bool realtime = false, const std::string& log = {})
        : name (serverName)
    {
        std::vector<std::string> args = { "jackd", "-n", name };
        if (! realtime)
            args.push_back ("--no-realtime");
        for (const char* a : { "-d", "dummy", "-r" })
            args.push_back (a);
        args.push_back (std::to_string (rate));
        args.push_back ("-p");
        args.push_back (std::to_string (period));
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init (&fa);
        posix_spawn_file_actions_addopen (&fa, 1, log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2 (&fa, 1, 2);
        if (posix_spawnp (&pid, "jackd", &fa, nullptr, argv.data(), environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy (&fa);
    }
    ~JackTestServer() { stop(); }

    bool started() const { return pid > 0; }
    // Waits until the server's request socket is there and a moment more for its ports, at most
    // `seconds`.
    bool waitUntilUp (int seconds = 15) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
        const std::filesystem::path socket = "/dev/shm/jack_" + name + "_0_0";
        while (std::chrono::steady_clock::now() < deadline)
        {
            int status = 0;
            if (pid <= 0 || ::waitpid (pid, &status, WNOHANG) == pid)
                return false;
            if (std::filesystem::exists (socket))
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                return true;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return false;
    }
    void stop()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
            pid = 0;
        }
    }

    std::string name;
    pid_t pid = 0;
};

// A process's threads with their FIFO priorities (0 for one that is not FIFO): what a real-time
// server's threads run at, and whether another process's threads outrank them.
struct ThreadPriority
{
    pid_t tid = 0;
    int fifo = 0;
};

inline std::vector<ThreadPriority> fifoThreads (pid_t pid)
{
    std::vector<ThreadPriority> found;
    std::error_code e;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/task", e))
    {
        std::ifstream in (task.path() / "stat");
        std::string text ((std::istreambuf_iterator<char> (in)), {});
        const auto close = text.rfind (')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields (text.substr (close + 2));
        std::string f;
        int priority = 0, policy = 0;
        // Fields 40 and 41 of stat: rt_priority and policy.
        for (int i = 3; i <= 41 && fields >> f; ++i)
        {
            if (i == 40)
                priority = std::stoi (f);
            if (i == 41)
                policy = std::stoi (f);
        }
        found.push_back ({ static_cast<pid_t> (std::stoi (task.path().filename().string())), policy == SCHED_FIFO ? priority : 0 });
    }
    return found;
}

inline std::vector<int> fifoPriorities (pid_t pid)
{
    std::vector<int> found;
    for (const auto& t : fifoThreads (pid))
        found.push_back (t.fifo);
    return found;
}

// The thread of the highest FIFO priority (0: none runs FIFO).
inline pid_t highestFifoThread (pid_t pid)
{
    ThreadPriority best;
    for (const auto& t : fifoThreads (pid))
        if (t.fifo > best.fifo)
            best = t;
    return best.tid;
}

inline int highestFifoPriority (pid_t pid)
{
    int highest = 0;
    for (int p : fifoPriorities (pid))
        highest = std::max (highest, p);
    return highest;
}
} // namespace plektra::test
