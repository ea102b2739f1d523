#pragma once

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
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
//
// jackd keeps the servers of a machine in a registry of eight slots in /dev/shm, and it frees a
// slot only when its server ends cleanly or a server of the same name starts again: every server
// killed outright (a test run cut short) holds one for good, and a server that finds them all
// taken exits at once with "Too many servers already active". Before a start the slots of
// earlier test servers that are gone are handed back through jackd itself, and a server that
// exits before its socket appears is started again only when such a slot was found meanwhile:
// with every slot held by a live server (others of this machine's), the start fails at once in
// jackd's own words, where waiting would only take the test's time. The suite's own servers take
// turns (the tests that start one share a test lock).
namespace plektra::test
{
namespace jackregistry
{
inline std::filesystem::path shm() { return "/dev/shm"; }

// The names of this user's servers in the registry whose process is gone, of those a test of
// ours starts (they begin with "plektra-"). The registry holds each as "jack-<uid>:<name>:"
// behind the process id of its server.
inline std::vector<std::string> leakedTestServers()
{
    std::vector<std::string> leaked;
    std::ifstream in (shm() / "jack-shm-registry", std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (in)), {});
    const std::string prefix = "jack-" + std::to_string (::getuid()) + ":plektra-";
    for (auto at = bytes.find (prefix); at != std::string::npos; at = bytes.find (prefix, at + 1))
    {
        if (at < 4)
            continue;
        const auto nameBegins = at + prefix.size() - std::string ("plektra-").size();
        const auto close = bytes.find (':', nameBegins);
        if (close == std::string::npos || close + 1 >= bytes.size() || bytes[close + 1] != '\0')
            continue;
        std::int32_t pid = 0;
        std::memcpy (&pid, bytes.data() + at - 4, sizeof pid);
        if (pid > 0 && ::kill (pid, 0) != 0 && errno == ESRCH)
            leaked.push_back (bytes.substr (nameBegins, close - nameBegins));
    }
    return leaked;
}

// What a server of this name leaves in /dev/shm once it has ended: its clients' semaphores
// (a server that quits under a client leaves them) and its sockets.
inline void removeFilesOf (const std::string& name)
{
    const std::string sem = "jack_sem." + std::to_string (::getuid()) + "_" + name + "_";
    const std::string sock = "jack_" + name + "_";
    std::error_code e;
    for (const auto& f : std::filesystem::directory_iterator (shm(), e))
    {
        const auto file = f.path().filename().string();
        if (file.rfind (sem, 0) == 0 || file.rfind (sock, 0) == 0)
            std::filesystem::remove (f.path(), e);
    }
}

inline pid_t spawn (const std::vector<std::string>& args, const std::string& log)
{
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init (&fa);
    posix_spawn_file_actions_addopen (&fa, 1, log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2 (&fa, 1, 2);
    pid_t pid = 0;
    if (posix_spawnp (&pid, "jackd", &fa, nullptr, argv.data(), environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy (&fa);
    return pid;
}

inline bool socketOf (const std::string& name) { return std::filesystem::exists (shm() / ("jack_" + name + "_0_0")); }

// A server started under a leaked name takes that slot back; ended cleanly, it leaves it free.
inline void reclaimLeakedSlots()
{
    for (const auto& name : leakedTestServers())
    {
        const pid_t pid = spawn ({ "jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256" }, {});
        if (pid <= 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        int status = 0;
        bool exited = false;
        while (! (exited = ::waitpid (pid, &status, WNOHANG) == pid) && ! socketOf (name) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        if (! exited)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
        removeFilesOf (name);
    }
}
} // namespace jackregistry

class JackTestServer
{
public:
    // `log`: where jackd's own messages go (none when empty); it names the client that was late at
    // each xrun.
    JackTestServer (const std::string& serverName, int rate, int period, bool realtime = false, const std::string& log = {})
        : name (serverName), logFile (log.empty() ? (home() / ("jackd-" + serverName + ".log")).string() : log)
    {
        args = { "jackd", "-n", name };
        if (! realtime)
            args.push_back ("--no-realtime");
        for (const char* a : { "-d", "dummy", "-r" })
            args.push_back (a);
        args.push_back (std::to_string (rate));
        args.push_back ("-p");
        args.push_back (std::to_string (period));
        std::ofstream (logFile, std::ios::trunc);
        jackregistry::reclaimLeakedSlots();
        pid = jackregistry::spawn (args, logFile);
    }
    ~JackTestServer() { stop(); }

    bool started() const { return pid > 0; }
    // Waits until the server's request socket is there and a moment more for its ports, at most
    // `seconds`. A server that gave up at its start is started again when a slot of a test server
    // that is gone could be handed back; else the wait ends there, failed, with what jackd said.
    testing::AssertionResult waitUntilUp (int seconds = 60)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (pid <= 0)
                return testing::AssertionFailure() << "jackd could not be started for the server " << name;
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = 0;
                if (jackregistry::leakedTestServers().empty())
                    return testing::AssertionFailure() << "jackd -n " << name << " ended as it started: " << said();
                jackregistry::reclaimLeakedSlots();
                pid = jackregistry::spawn (args, logFile);
                continue;
            }
            if (jackregistry::socketOf (name))
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                return testing::AssertionSuccess();
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return testing::AssertionFailure() << "jackd -n " << name << " made no socket in " << seconds << " s: " << said();
    }
    // The end of jackd's messages, on one line.
    std::string said() const
    {
        std::ifstream in (logFile, std::ios::binary);
        std::string text ((std::istreambuf_iterator<char> (in)), {});
        if (text.size() > 2000)
            text.erase (0, text.size() - 2000);
        std::replace (text.begin(), text.end(), '\n', ' ');
        return text.empty() ? std::string ("(jackd said nothing)") : text;
    }
    void stop()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
            pid = 0;
            jackregistry::removeFilesOf (name);
        }
    }

    std::string name;
    pid_t pid = 0;

private:
    std::string logFile;
    std::vector<std::string> args;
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
