#include "app/CPKDeviceDaemonStart.h"

#include "platform/Processes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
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

bool daemonAnswers (const std::string& socket)
{
    sockaddr_un addr {};
    if (socket.empty() || socket.size() >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::strncpy (addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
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

namespace
{
std::atomic<pid_t> ownPid { -1 };
}

pid_t ownDaemonPid() { return ownPid.load(); }

DaemonStart startDeviceDaemon (const std::string& socket, const std::string& programFolder, const std::string& sound,
                               const std::string& logFile, int waitMs)
{
    DaemonStart result;
    if (socket.empty())
    {
        result.message = "the device daemon has no private folder for its socket (see the log): the program runs without its interface";
        return result;
    }
    if (daemonAnswers (socket))
    {
        result.outcome = DaemonStart::Outcome::alreadyServing;
        result.message = "the device daemon on " + socket + " answers: it is used as it is";
        return result;
    }
    const char* pathVariable = std::getenv ("PATH");
    result.program = findDaemonProgram (programFolder, pathVariable != nullptr ? pathVariable : "");
    if (result.program.empty())
    {
        result.message = "the device daemon plekdrvd was found neither beside the program (" + programFolder
                         + ") nor on PATH: the program runs without its interface";
        return result;
    }
    std::string a0 = result.program, a1 = socket, a2 = "--sound=" + sound, a3 = "--exit-when-idle";
    char* argv[] = { a0.data(), a1.data(), a2.data(), a3.data(), nullptr };

    // Its own session: the terminal's Ctrl+C for the program does not reach it, and it outlives
    // the program by the few idle seconds that let another program take it over.
    const plektra::platform::processes::SpawnAttributes attr (true);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, logFile.empty() ? "/dev/null" : logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);
    pid_t pid = -1;
    const int rc = ::posix_spawn (&pid, result.program.c_str(), &actions, attr.get(), argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    if (rc != 0)
    {
        result.message = "the device daemon " + result.program + " could not be started: " + std::strerror (rc);
        return result;
    }
    result.pid = pid;
    ownPid.store (pid);
    // Whenever it ends, it is reaped: it never lingers as a zombie of the program.
    std::thread ([pid] {
        while (::waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        auto expected = pid;
        ownPid.compare_exchange_strong (expected, -1);
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (daemonAnswers (socket))
        {
            result.outcome = DaemonStart::Outcome::started;
            result.message = "started the device daemon " + result.program + " (pid " + std::to_string (pid) + ", sound " + sound
                             + "); its log is " + logFile;
            return result;
        }
        if (::kill (pid, 0) != 0)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    if (::kill (pid, 0) != 0)
    {
        result.outcome = DaemonStart::Outcome::failed;
        result.message = "the device daemon " + result.program + " ended at once; see " + logFile;
        return result;
    }
    result.outcome = DaemonStart::Outcome::startedSilent;
    result.message = "started the device daemon " + result.program + " (pid " + std::to_string (pid)
                     + "), which does not answer yet; the interface opens when it does. Its log is " + logFile;
    return result;
}
} // namespace plektra::app
