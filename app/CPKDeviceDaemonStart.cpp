/*
 * Makes sure a device daemon serves the program's socket, and reports how that went as an outcome
 * with a sentence for the log. startDeviceDaemon probes the socket; when a daemon answers, its
 * published status decides whether it is kept or asked to end. With the socket free, plekdrvd is
 * looked up, spawned and polled until it answers, ends or the wait runs out. The shared state is
 * the pid of the spawned daemon, written by the starting thread and cleared by a detached thread
 * that reaps the process.
 */
#include "app/CPKDeviceDaemonStart.h"

#include "device/daemon/DaemonConnection.h"
#include "device/daemon/DaemonProtocol.h"
#include "platform/Processes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plektra::app
{
namespace
{
bool isExecutable (const std::string& file)
{
    return ! file.empty() && ::access (file.c_str(), X_OK) == 0;
}

// The four bare words pass, and so does "jack:" or "alsa:" with something behind the colon:
// "jack:studio" is accepted, while "jack:" alone and "null:x" are not.
bool isSoundChoice (const std::string& text)
{
    if (text == "auto" || text == "null" || text == "jack" || text == "alsa")
        return true;
    for (const char* kind : { "jack:", "alsa:" })
        if (text.rfind (kind, 0) == 0 && text.size() > std::strlen (kind))
            return true;
    return false;
}
} // namespace

// Probes with a real connect instead of looking for the socket file: a file left behind by a dead
// daemon refuses the connection and so counts as no answer. The probe connection is closed at once
// and carries no request.
bool daemonAnswers (const std::string& socket)
{
    sockaddr_un addr {};
    // The path must leave room for the terminating zero in sun_path; a longer one is refused here,
    // since a truncated path would name another socket.
    if (socket.empty() || socket.size() >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::strncpy (addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    // Non-blocking, so a daemon with a full queue gives EAGAIN at once instead of holding up the
    // caller. The type has to match the daemon's, or the connect fails.
    const int fd = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A daemon whose queue is full still answers (EAGAIN): it is there.
    const bool answered = ::connect (fd, reinterpret_cast<const sockaddr*> (&addr), sizeof addr) == 0 || errno == EAGAIN;
    ::close (fd);
    return answered;
}

std::string findDaemonProgram (const std::string& programFolder, const std::string& path)
{
    if (! programFolder.empty() && isExecutable (programFolder + "/plekdrvd"))
        return programFolder + "/plekdrvd";
    std::size_t from = 0;
    // "<=" lets an empty last entry through: for an empty path, from and size are both 0, substr
    // gives an empty folder, which is skipped, and the loop breaks. With "/a::b:/c" only /a and /c
    // are tried.
    while (from <= path.size())
    {
        const auto to = path.find (':', from);
        const auto folder = path.substr (from, to == std::string::npos ? std::string::npos : to - from);
        // Only absolute folders: an empty or relative entry would look in whatever folder the
        // program was started from.
        if (! folder.empty() && folder[0] == '/' && isExecutable (folder + "/plekdrvd"))
            return folder + "/plekdrvd";
        if (to == std::string::npos)
            break;
        from = to + 1;
    }
    return {};
}

std::string chooseSoundArgument (const std::vector<std::string>& arguments, const std::string& preference, std::string& warning)
{
    warning.clear();
    std::string chosen = preference.empty() ? "auto" : preference;
    std::string from = "the preference AudioDevice / SoundSystem / Port";
    // No break: the last --sound= wins over earlier ones, and any of them over the preference. A
    // bare "--sound=" leaves chosen empty, which the check below turns into "auto" with a warning.
    for (const auto& a : arguments)
        if (a.rfind ("--sound=", 0) == 0)
        {
            chosen = a.substr (8);
            from = "--sound";
        }
    if (! isSoundChoice (chosen))
    {
        warning = "\"" + chosen + "\" from " + from + " names no sound system (auto, jack[:server], alsa[:device] or null): auto is used";
        chosen = "auto";
    }
    return chosen;
}

// Looks only at whether something was given, not whether it is valid: a --sound= that
// chooseSoundArgument refuses still counts as asked.
bool soundWasAsked (const std::vector<std::string>& arguments, const std::string& storedPreference)
{
    for (const auto& a : arguments)
        if (a.rfind ("--sound=", 0) == 0)
            return true;
    return ! storedPreference.empty();
}

std::map<std::string, std::string> daemonSoundStatus (const std::string& socket) { return readDaemonStatusFile (socket + ".sound"); }

// A file that cannot be opened gives an empty map, the same as one without any "=". Lines split at
// the first "=", so "port=a=b" stores "a=b" under "port"; a repeated key keeps its last value.
std::map<std::string, std::string> readDaemonStatusFile (const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream file (path);
    std::string line;
    while (std::getline (file, line))
    {
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        if (const auto equals = line.find ('='); equals != std::string::npos)
            values[line.substr (0, equals)] = line.substr (equals + 1);
    }
    return values;
}

namespace
{
// Atomic because the reaper thread clears it while other threads may read it through ownDaemonPid;
// -1 means none.
std::atomic<pid_t> ownPid { -1 };

// What a running daemon's status says it uses, in words.
std::string describeRunning (const std::map<std::string, std::string>& status)
{
    const auto system = status.find ("system"), port = status.find ("port");
    if (system == status.end())
        return "ports of its own (it publishes no sound system)";
    if (system->second == "null")
        return "the null port (silent, paced by the clock)";
    std::string text = system->second;
    if (port != status.end() && ! port->second.empty())
        text += " (" + port->second + ")";
    return text;
}

// Asks the daemon on `socket` to end (Op::retire): true when it agreed. A reply cut off by the
// daemon's own end counts as agreement too; the caller waits for the socket to go either way.
bool askToEnd (const std::string& socket)
{
    namespace d = plektra::daemon;
    const int fd = d::connectToDaemon (socket);
    if (fd < 0)
        return false;
    auto request = std::make_unique<d::Request>();
    auto reply = std::make_unique<d::Reply>();
    request->op = d::Op::retire;
    bool agreed = false;
    if (::send (fd, request.get(), sizeof *request, MSG_NOSIGNAL) == static_cast<ssize_t> (sizeof *request))
    {
        const auto got = ::recv (fd, reply.get(), sizeof *reply, 0);
        agreed = got == 0 || (got == static_cast<ssize_t> (sizeof *reply) && reply->status == 0);
    }
    ::close (fd);
    return agreed;
}

// Tests the socket before the clock, so even a wait of 0 probes at least once.
bool waitUntilGone (const std::string& socket, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
    while (daemonAnswers (socket))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}
} // namespace

pid_t ownDaemonPid() { return ownPid.load(); }

// The outcome starts as failed, so the early returns that set only a message report a failure.
DaemonStart startDeviceDaemon (const std::string& socket, const std::string& programFolder, const std::string& sound,
                               const std::string& logFile, int waitMs)
{
    DaemonStart result;
    if (socket.empty())
    {
        result.message = "the device daemon has no private folder for its socket (see the log): the program runs without its interface";
        return result;
    }
    std::string replaced;
    if (daemonAnswers (socket))
    {
        const auto status = daemonSoundStatus (socket);
        const auto asked = status.find ("asked");
        // Compares the texts asked for, not the systems in use: a daemon asked for "auto" that
        // ended up on jack does not match a request for "jack".
        if (asked != status.end() && asked->second == sound)
        {
            result.outcome = DaemonStart::Outcome::alreadyServing;
            result.message = "the device daemon on " + socket + " answers, on the sound system asked for (" + sound + "): it is used as it is";
            return result;
        }
        // The idle daemon of an earlier start: ended, so that this start gets the sound system it asked for.
        if (! askToEnd (socket) || ! waitUntilGone (socket, 5000))
        {
            // Reached when the daemon declined, or when it agreed but its socket still answered
            // after 5 seconds; starting a second one on the same socket would collide with it.
            result.outcome = DaemonStart::Outcome::keptOther;
            result.runningSound = describeRunning (status);
            result.message = "the device daemon on " + socket + " was started by someone else (or serves another program) and uses "
                             + result.runningSound + ": it is used as it is, and the sound system asked for (" + sound
                             + ") takes effect once it has ended (end it, or quit the programs that use it, and start Plektra again)";
            return result;
        }
        replaced = "the idle device daemon of an earlier start used " + describeRunning (status) + " and ended; ";
        result.replacedIdle = true;
    }
    const char* pathVariable = std::getenv ("PATH");
    result.program = findDaemonProgram (programFolder, pathVariable != nullptr ? pathVariable : "");
    if (result.program.empty())
    {
        result.message = "the device daemon plekdrvd was found neither beside the program (" + programFolder
                         + ") nor on PATH: the program runs without its interface";
        return result;
    }
    // argv holds pointers into these strings, so they must stay alive and unchanged until
    // posix_spawn returns.
    std::string a0 = result.program, a1 = socket, a2 = "--sound=" + sound, a3 = "--exit-when-idle";
    char* argv[] = { a0.data(), a1.data(), a2.data(), a3.data(), nullptr };

    // Its own session: the terminal's Ctrl+C for the program does not reach it, and it outlives
    // the program by the few idle seconds that let another program take it over.
    const plektra::platform::processes::SpawnAttributes attr (true);
    // The child runs these actions in the order added: output must be opened as 1 before 2 is made
    // a copy of it, and closing from 3 up comes last, so the daemon inherits none of the program's
    // other descriptors.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, logFile.empty() ? "/dev/null" : logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);
    pid_t pid = -1;
    const int rc = ::posix_spawn (&pid, result.program.c_str(), &actions, attr.get(), argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    // posix_spawn returns the error number itself, so rc goes to strerror, not errno.
    if (rc != 0)
    {
        result.message = "the device daemon " + result.program + " could not be started: " + std::strerror (rc);
        return result;
    }
    result.pid = pid;
    // Stored before the reaper thread starts: a daemon that ends at once would otherwise be
    // cleared first, and its dead pid stored afterwards would stay.
    ownPid.store (pid);
    // Whenever it ends, it is reaped: it never lingers as a zombie of the program.
    std::thread ([pid] {
        while (::waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        // Clears the pid only if it is still this daemon's; one stored by a later start is left
        // alone.
        auto expected = pid;
        ownPid.compare_exchange_strong (expected, -1);
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (daemonAnswers (socket))
        {
            result.outcome = DaemonStart::Outcome::started;
            result.message = replaced + "started the device daemon " + result.program + " (pid " + std::to_string (pid) + ", sound "
                             + sound + "); its log is " + logFile;
            return result;
        }
        // Signal 0 sends nothing and only tests whether the process exists. An unreaped zombie
        // still exists, so this notices an early end only because the thread above reaps it.
        if (::kill (pid, 0) != 0)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    // The loop ends on a vanished process or on the deadline; asking again tells a daemon that
    // ended from one that is merely slow.
    if (::kill (pid, 0) != 0)
    {
        result.outcome = DaemonStart::Outcome::failed;
        result.message = "the device daemon " + result.program + " ended at once; see " + logFile;
        return result;
    }
    result.outcome = DaemonStart::Outcome::startedSilent;
    result.message = replaced + "started the device daemon " + result.program + " (pid " + std::to_string (pid)
                     + "), which does not answer yet; the interface opens when it does. Its log is " + logFile;
    return result;
}
} // namespace plektra::app
