/*
 * Runs child programs through posix_spawn and finds, judges and ends processes by reading /proc.
 * Ending goes through one routine, endWhere: it walks list(), asks the caller's test, pins each
 * match with a pidfd, asks again, then signals and waits through that descriptor; endByName and
 * endByProgram differ in the test they pass. openUrl and openFolder hand xdg-open to start(),
 * whose detached thread reaps it. The affinity and nice setters share forEachThread, which walks
 * this process's own threads. Nothing learned is kept between calls, as a listing may be out of
 * date by the time it is used.
 */
#include "platform/Processes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

// The environment of this process, which start() hands on to the child. POSIX leaves it to the
// program to declare this variable.
extern char** environ;

namespace plektra::platform::processes
{
namespace
{
// Through syscall(): this glibc's <sys/pidfd.h> lacks C linkage for C++.
int openPidfd (int pid)
{
    return static_cast<int> (::syscall (SYS_pidfd_open, pid, 0));
}

// Reaches the process the descriptor was opened on or none: once that one is reaped the call gives
// -1 with ESRCH, even if its pid now belongs to a newcomer.
int signalPidfd (int pidfd, int sig)
{
    return static_cast<int> (::syscall (SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

// Takes digits alone, so "self", "." and "-1" give nullopt; that is how numericEntries tells
// process folders from the rest of /proc.
std::optional<int> parsePid (const char* text)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    long v = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // The limit is tested before the next digit goes in: v is at most 100000000 here, so the
        // largest result is 1000000009, which still fits an int.
        if (*p < '0' || *p > '9' || v > 100000000)
            return std::nullopt;
        v = v * 10 + (*p - '0');
    }
    return static_cast<int> (v);
}

// A snapshot in ascending order, as readdir promises none. An entry may have ended before the
// caller looks at it, and a folder that cannot be opened gives an empty list.
std::vector<int> numericEntries (const char* folder)
{
    std::vector<int> ids;
    if (DIR* dir = ::opendir (folder))
    {
        while (const dirent* e = ::readdir (dir))
            if (auto id = parsePid (e->d_name))
                ids.push_back (*id);
        ::closedir (dir);
    }
    std::sort (ids.begin(), ids.end());
    return ids;
}

std::string readSmallFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::string text;
    char buf[4096];
    // The last piece is usually shorter than the buffer: read() then reports failure although
    // gcount() is above 0, so without the second test the tail would be lost.
    while (in.read (buf, sizeof buf) || in.gcount() > 0)
    {
        text.append (buf, static_cast<size_t> (in.gcount()));
        // Checked after each piece, so the text can pass the limit by one: sixteen full pieces
        // make exactly 65536 and go on, the seventeenth stops at 69632.
        if (text.size() > 65536)
            break;
    }
    return text;
}

std::optional<ProcessInfo> readProcess (int pid)
{
    const auto base = "/proc/" + std::to_string (pid);
    struct stat st {};
    // The folder decides whether the process exists; readSmallFile cannot, since it gives an empty
    // text for a missing file as well.
    if (::stat (base.c_str(), &st) != 0)
        return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    info.name = readSmallFile (base + "/comm");
    if (! info.name.empty() && info.name.back() == '\n')
        info.name.pop_back();
    // Arguments end with a zero byte each: for "/usr/bin/sleep" followed by "60", argv0 is
    // "/usr/bin/sleep" and argvName becomes "sleep".
    const auto cmdline = readSmallFile (base + "/cmdline");
    const auto argv0 = cmdline.substr (0, cmdline.find ('\0'));
    const auto slash = argv0.rfind ('/');
    info.argvName = slash == std::string::npos ? argv0 : argv0.substr (slash + 1);
    return info;
}

// The owner of the /proc folder is normally the process's effective user, but root when the kernel
// marks the process as not dumpable.
std::optional<uid_t> ownerOf (int pid)
{
    struct stat st {};
    if (::stat (("/proc/" + std::to_string (pid)).c_str(), &st) != 0)
        return std::nullopt;
    return st.st_uid;
}

// True for a process that has ended and only waits to be reaped: it keeps its kernel name in /proc
// until then, but there is nothing left to end.
bool hasEnded (int pid)
{
    const auto stat = readSmallFile ("/proc/" + std::to_string (pid) + "/stat");
    // The state letter comes after the bracketed name, which may hold brackets itself, so the last
    // ')' counts: in "42 (a) b) S 1" that is index 8 and the state 'S' is at 10. A text that is
    // missing or too short counts as ended.
    const auto close = stat.rfind (')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

// Waits until each pidfd reports its process gone or the deadline passes; returns which are gone.
std::vector<bool> waitForExit (const std::vector<int>& pidfds, int timeoutMs)
{
    std::vector<bool> gone (pidfds.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        std::vector<pollfd> fds;
        std::vector<size_t> index;
        for (size_t i = 0; i < pidfds.size(); ++i)
            if (! gone[i])
            {
                // A pidfd turns readable when its process ends, even before the parent has reaped
                // it. `index` leads from the shrinking poll list back to the place in `pidfds`.
                fds.push_back ({ pidfds[i], POLLIN, 0 });
                index.push_back (i);
            }
        if (fds.empty())
            return gone;
        // Measured against the fixed deadline on each turn, so neither a signal nor another
        // process's exit prolongs the wait. Cut off at 0 because poll() takes a negative time-out
        // as endless.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        const int n = ::poll (fds.data(), fds.size(), static_cast<int> (std::max<long long> (0, left)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return gone;
        for (size_t k = 0; k < fds.size(); ++k)
            if (fds[k].revents != 0)
                gone[index[k]] = true;
    }
}

// Calls `fn` for each thread listed at the start and goes on after a failure, so the rest still
// get their turn. `fn` must return false with errno still as its failing system call left it,
// because ESRCH is told apart by it.
template <typename Fn>
bool forEachThread (Fn&& fn)
{
    const auto tids = numericEntries ("/proc/self/task");
    // Without a listing the calling thread alone is handled: 0 stands for it in the scheduler and
    // priority calls.
    if (tids.empty())
        return fn (static_cast<pid_t> (0));
    bool allOk = true;
    for (int tid : tids)
        if (! fn (static_cast<pid_t> (tid)) && errno != ESRCH) // a thread that ended meanwhile is no failure
            allOk = false;
    return allOk;
}

bool isSafeWebAddress (const juce::String& url)
{
    if (url.length() > 8192)
        return false;
    const auto lower = url.toLowerCase();
    if (! lower.startsWith ("http://") && ! lower.startsWith ("https://"))
        return false;
    if (url.length() <= (lower.startsWith ("https://") ? 8 : 7))
        return false;
    // Blanks and control characters are refused anywhere in the address; openUrl trims the ends
    // beforehand, so one left here is inside the text.
    for (auto c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}
} // namespace

SpawnAttributes::SpawnAttributes (bool ownSession)
{
    posix_spawnattr_init (&attributes);
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    // The mask and the default set take effect through these flags alone; without them the child
    // would inherit this process's blocked and ignored signals, which survive an exec.
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | (ownSession ? POSIX_SPAWN_SETSID : 0));
}

SpawnAttributes::~SpawnAttributes()
{
    posix_spawnattr_destroy (&attributes);
}

StartResult start (const std::string& program, const std::vector<std::string>& arguments, Wait wait,
                   const juce::File& workingDirectory, EndHandler onEnd)
{
    StartResult result;
    if (program.empty())
    {
        result.error = "no program named";
        return result;
    }

    // The pointers lead into `program` and `arguments`, which outlive the spawn call; the list has
    // to end with a null pointer.
    std::vector<char*> argv;
    argv.push_back (const_cast<char*> (program.c_str()));
    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    const SpawnAttributes attr;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const auto folder = workingDirectory.getFullPathName().toStdString();
    if (workingDirectory != juce::File())
        posix_spawn_file_actions_addchdir_np (&actions, folder.c_str());
    // Descriptors 0 to 2 stay shared with this process; everything from 3 up is closed in the
    // child, whether or not it was opened close-on-exec.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    pid_t pid = -1;
    // Only a name without a slash is searched for in PATH. Both calls return the error number
    // itself rather than setting errno, hence strerror (rc) below.
    const int rc = program.find ('/') != std::string::npos
                       ? ::posix_spawn (&pid, program.c_str(), &actions, attr.get(), argv.data(), environ)
                       : ::posix_spawnp (&pid, program.c_str(), &actions, attr.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (rc != 0)
    {
        result.error = "cannot start " + program + ": " + std::strerror (rc);
        return result;
    }
    result.started = true;
    result.pid = pid;

    if (wait == Wait::no)
    {
        // Reap it when it ends so it never lingers as a zombie.
        std::thread ([pid, onEnd = std::move (onEnd)] {
            int status = 0;
            pid_t w = -1;
            while ((w = ::waitpid (pid, &status, 0)) < 0 && errno == EINTR)
            {
            }
            if (! onEnd)
                return;
            if (w == pid && WIFEXITED (status))
                onEnd (WEXITSTATUS (status), std::nullopt);
            else if (w == pid && WIFSIGNALED (status))
                onEnd (std::nullopt, WTERMSIG (status));
            else
                onEnd (std::nullopt, std::nullopt);
        }).detach();
        return result;
    }

    int status = 0;
    pid_t w = -1;
    while ((w = ::waitpid (pid, &status, 0)) < 0 && errno == EINTR)
    {
    }
    // `started` stays true here, with `error` set and neither an exit code nor a signal: the
    // program ran, but how it ended is unknown.
    if (w != pid)
        result.error = std::string ("cannot wait for ") + program + ": " + std::strerror (errno);
    else if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.signal = WTERMSIG (status);
    return result;
}

bool isHeldOpen (const juce::File& file)
{
    struct stat st {};
    if (::stat (file.getFullPathName().toRawUTF8(), &st) != 0)
        return false;
    DIR* proc = ::opendir ("/proc");
    if (proc == nullptr)
        return false;
    bool open = false;
    while (! open)
    {
        const auto* entry = ::readdir (proc);
        if (entry == nullptr)
            break;
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string fds = std::string ("/proc/") + entry->d_name + "/fd";
        DIR* dir = ::opendir (fds.c_str());
        if (dir == nullptr)
            continue; // another user's process, or one that has just ended
        while (const auto* fd = ::readdir (dir))
        {
            // stat() follows the descriptor link to the open file itself, and device and inode are
            // compared rather than paths, so a file opened under another hard link is found too.
            struct stat target {};
            if (fd->d_name[0] != '.' && ::stat ((fds + "/" + fd->d_name).c_str(), &target) == 0
                && target.st_dev == st.st_dev && target.st_ino == st.st_ino)
            {
                open = true;
                break;
            }
        }
        ::closedir (dir);
    }
    ::closedir (proc);
    return open;
}

bool isOwnIdleFile (const juce::File& file)
{
    struct stat st {};
    // lstat() does not follow links, so a link fails the regular-file test even when it points to
    // a file of this user.
    if (::lstat (file.getFullPathName().toRawUTF8(), &st) != 0 || ! S_ISREG (st.st_mode) || st.st_uid != ::getuid())
        return false;
    return ! isHeldOpen (file);
}

std::vector<ProcessInfo> list()
{
    std::vector<ProcessInfo> all;
    for (int pid : numericEntries ("/proc"))
        if (auto info = readProcess (pid))
            all.push_back (std::move (*info));
    return all;
}

bool matchesName (const ProcessInfo& process, const std::string& name)
{
    if (name.empty())
        return false;
    if (process.argvName == name)
        return true;
    // The kernel cuts its name to 15 bytes; a longer name would only match by its first 15.
    return name.size() <= 15 && process.name == name;
}

namespace
{
// SIGTERM to every process the test picks (never this one), SIGKILL to those still there after
// `timeoutMs`, then waits for them to be gone. The test is asked again once a pidfd pins the
// process, so a pid reused since the listing is never hit.
template <typename Wanted>
EndResult endWhere (Wanted&& wanted, int timeoutMs)
{
    // Each process counted in `matched` ends up in exactly one of `ended`, `killed` and `failed`,
    // and each pidfd is closed once on the way. With two waits the call can take about twice
    // `timeoutMs`.
    EndResult result;
    const int self = static_cast<int> (::getpid());
    std::vector<int> pidfds;
    std::vector<unsigned> owners;
    for (const auto& p : list())
    {
        if (p.pid == self || ! wanted (p))
            continue;
        const int fd = openPidfd (p.pid);
        if (fd < 0)
            continue; // gone already
        const auto again = readProcess (p.pid);
        const auto owner = ownerOf (p.pid);
        // An unreaped process still matches by name and would be reported as ended by us, so it is
        // dropped before it is counted.
        if (! again || ! owner || ! wanted (*again) || hasEnded (p.pid))
        {
            ::close (fd);
            continue;
        }
        ++result.matched;
        if (signalPidfd (fd, SIGTERM) != 0)
        {
            // It ended between the second look and the signal, so it counts as ended.
            if (errno == ESRCH)
            {
                ++result.ended;
                result.users.push_back (*owner);
            }
            else
                ++result.failed;
            ::close (fd);
            continue;
        }
        pidfds.push_back (fd);
        owners.push_back (*owner);
    }

    const auto goneOnTerm = waitForExit (pidfds, timeoutMs);
    std::vector<int> stubborn;
    std::vector<unsigned> stubbornOwners;
    for (size_t i = 0; i < pidfds.size(); ++i)
    {
        if (goneOnTerm[i])
        {
            ++result.ended;
            result.users.push_back (owners[i]);
            ::close (pidfds[i]);
        }
        else if (signalPidfd (pidfds[i], SIGKILL) == 0 || errno == ESRCH)
        {
            stubborn.push_back (pidfds[i]);
            stubbornOwners.push_back (owners[i]);
        }
        else
        {
            ++result.failed;
            ::close (pidfds[i]);
        }
    }

    const auto goneOnKill = waitForExit (stubborn, timeoutMs);
    for (size_t i = 0; i < stubborn.size(); ++i)
    {
        if (goneOnKill[i])
        {
            ++result.killed;
            result.users.push_back (stubbornOwners[i]);
        }
        else
            ++result.failed;
        ::close (stubborn[i]);
    }
    std::sort (result.users.begin(), result.users.end());
    result.users.erase (std::unique (result.users.begin(), result.users.end()), result.users.end());
    return result;
}
} // namespace

EndResult endByName (const std::string& name, int timeoutMs)
{
    if (name.empty())
        return {};
    const uid_t user = ::getuid();
    // The owner is part of the test, so it too is asked again after the pidfd is held. A process
    // that has vanished has no owner and so equals no user.
    return endWhere ([&] (const ProcessInfo& p) { return matchesName (p, name) && ownerOf (p.pid) == user; }, timeoutMs);
}

std::optional<std::string> programOf (int pid)
{
    char target[PATH_MAX + 16];
    // readlink() writes no closing zero, so the returned length bounds the text.
    const auto n = ::readlink (("/proc/" + std::to_string (pid) + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0)
        return std::nullopt;
    return std::string (target, static_cast<size_t> (n));
}

bool runsProgram (int pid, const std::filesystem::path& program)
{
    const auto running = programOf (pid);
    if (! running)
        return false;
    // Tidied as text only: "/opt/a/../b/app" becomes "/opt/b/app". Links are not resolved, while
    // the kernel names the resolved file, so `program` must be given by its real path.
    const auto wanted = program.lexically_normal().string();
    // A program file replaced or removed since the process started (an update installs new files)
    // is still named by the link, with this mark after it.
    static const std::string replacedMark = " (deleted)";
    return *running == wanted || *running == wanted + replacedMark;
}

EndResult endByProgram (const std::filesystem::path& program, int timeoutMs)
{
    // A path ending in "/" has no file name and matches nothing, like a relative one.
    if (! program.is_absolute() || ! program.has_filename())
        return {};
    return endWhere ([&] (const ProcessInfo& p) { return runsProgram (p.pid, program); }, timeoutMs);
}

bool openUrl (const juce::String& url, EndHandler onEnd)
{
    const auto trimmed = url.trim();
    if (! isSafeWebAddress (trimmed))
        return false;
    return start ("xdg-open", { trimmed.toStdString() }, Wait::no, {}, std::move (onEnd)).started;
}

bool openFolder (const juce::File& folder, EndHandler onEnd)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return false;
    // A full path begins with "/", so xdg-open never reads it as an option.
    return start ("xdg-open", { folder.getFullPathName().toStdString() }, Wait::no, {}, std::move (onEnd)).started;
}

int processorCount()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    // The fallback may answer 0 when the number is unknown, so it is raised to 1.
    if (::sched_getaffinity (0, sizeof set, &set) != 0)
        return std::max (1u, std::thread::hardware_concurrency());
    return std::max (1, CPU_COUNT (&set));
}

// `work` must not throw: an exception that leaves a helper thread, or leaves work (0) while
// helpers are unjoined, ends the whole program.
void sideBySide (size_t count, const std::function<void (size_t)>& work)
{
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < count; ++k)
    {
        try
        {
            helpers.emplace_back (work, k);
        }
        catch (const std::system_error&)
        {
            work (k); // no thread to be had: this one does it
        }
    }
    if (count > 0)
        work (0);
    for (auto& t : helpers)
        t.join();
}

std::optional<std::uint64_t> getAffinityMask()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    if (::sched_getaffinity (0, sizeof set, &set) != 0)
        return std::nullopt;
    std::uint64_t mask = 0;
    // Processors 0 and 2 give 1 | 4 = 5. Those from 64 up have no bit, so a process confined to
    // them yields 0, which setAffinityMask refuses.
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET (cpu, &set))
            mask |= std::uint64_t { 1 } << cpu;
    return mask;
}

bool setAffinityMask (std::uint64_t mask)
{
    if (mask == 0)
        return false;
    cpu_set_t wanted;
    CPU_ZERO (&wanted);
    for (int cpu = 0; cpu < 64; ++cpu)
        if ((mask >> cpu) & 1u)
            CPU_SET (cpu, &wanted);

    // Keep what each thread had, so a refusal part-way leaves the process as it was.
    std::vector<std::pair<pid_t, cpu_set_t>> previous;
    const bool ok = forEachThread ([&] (pid_t tid)
    {
        cpu_set_t before;
        CPU_ZERO (&before);
        // Read before it is changed, and recorded only once the change has worked, so the way back
        // touches just the threads that were altered.
        if (::sched_getaffinity (tid, sizeof before, &before) != 0)
            return false;
        if (::sched_setaffinity (tid, sizeof wanted, &wanted) != 0)
            return false;
        previous.emplace_back (tid, before);
        return true;
    });
    if (! ok)
        for (auto& [tid, before] : previous)
            ::sched_setaffinity (tid, sizeof before, &before);
    return ok;
}

int niceValueOf (Priority priority)
{
    switch (priority)
    {
        case Priority::realtime: return -20;
        case Priority::high: return -10;
        case Priority::aboveNormal: return -5;
        case Priority::normal: return 0;
        case Priority::belowNormal: return 5;
        case Priority::idle: return 19;
    }
    // Reached only by a number cast to Priority that names none of its values.
    return 0;
}

bool setPriority (Priority priority)
{
    const int nice = niceValueOf (priority);
    // Linux keeps the nice value per thread, so each thread of the process gets it.
    return forEachThread ([nice] (pid_t tid) { return ::setpriority (PRIO_PROCESS, static_cast<id_t> (tid), nice) == 0; });
}
} // namespace plektra::platform::processes
