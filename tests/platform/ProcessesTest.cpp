/*
 * Runs real child processes to test starting, listing and ending programs and opening addresses
 * and folders, and sets the processor affinity and priority of the test process itself. Helpers
 * supply what the tests need to observe: the state of a pid from /proc, sleep programs under names
 * of their own, and a thread that was running before a setting changed. The affinity and priority
 * tests change the process they run in, which matters to whatever runs after them.
 */
#include "platform/Processes.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace proc = plektra::platform::processes;

namespace
{
// Running (not ended, not a zombie waiting to be reaped).
bool isRunning (int pid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    if (! std::getline (in, line))
        return false;
    // The line reads like 12 (name) S ..., and the name may itself hold blanks or a closing
    // parenthesis. Searching from the end finds the one that closes the name; the state letter is
    // two places further on.
    const auto close = line.rfind (')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

// A copy of `sleep` under its own name, so that ending it by name can never touch another
// program's processes on this machine.
std::string sleeperCopy (const std::filesystem::path& dir, const std::string& name)
{
    const auto target = dir / name;
    std::filesystem::copy_file ("/bin/sleep", target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions (target, std::filesystem::perms::owner_all);
    return target.string();
}

// A thread that stays alive until the test lets it go, to see that process-wide settings reach
// threads started before the change.
class ParkedThread
{
public:
    ParkedThread()
        : thread ([this] {
              tidPromise.set_value (static_cast<pid_t> (::syscall (SYS_gettid)));
              std::unique_lock lock (mutex);
              cv.wait (lock, [this] { return released; });
          })
    {
        // Blocks until the thread has told its id, so tid is valid as soon as the object exists.
        tid = tidPromise.get_future().get();
    }
    ~ParkedThread()
    {
        {
            // The flag is set under the lock so that the thread cannot check it and then miss the
            // notification. The join has to follow, as the thread uses members that are destroyed
            // after this.
            std::lock_guard lock (mutex);
            released = true;
        }
        cv.notify_all();
        thread.join();
    }
    pid_t tid = 0;

private:
    std::promise<pid_t> tidPromise;
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    // Has to stay last: the thread starts during initialisation and uses the promise, mutex,
    // condition variable and flag at once, which must all exist by then.
    std::thread thread;
};
} // namespace

TEST (Processes, StartPassesArgumentsLiterallyAndReportsTheExit)
{
    // `test` compares its arguments: each one must arrive whole and unexpanded.
    auto r = proc::start ("test", { "a b; $(false) `false` *", "=", "a b; $(false) `false` *" }, proc::Wait::yes);
    ASSERT_TRUE (r.started) << r.error;
    EXPECT_GT (r.pid, 0);
    EXPECT_EQ (r.exitCode, 0);

    r = proc::start ("false", {}, proc::Wait::yes);
    ASSERT_TRUE (r.started);
    EXPECT_EQ (r.exitCode, 1);

    r = proc::start ("/bin/sh", { "-c", "exit 7" }, proc::Wait::yes);
    EXPECT_EQ (r.exitCode, 7);

    // $$ is the shell's own pid, so the shell ends itself by signal. There is then no exit code,
    // only the signal number.
    r = proc::start ("/bin/sh", { "-c", "kill -TERM $$" }, proc::Wait::yes);
    EXPECT_FALSE (r.exitCode);
    EXPECT_EQ (r.signal, SIGTERM) << "the child must get default signal handling";

    r = proc::start ("no-such-program-plektra", {}, proc::Wait::yes);
    EXPECT_FALSE (r.started);
    EXPECT_FALSE (r.error.empty());
    r = proc::start ("", {}, proc::Wait::no);
    EXPECT_FALSE (r.started);

    const auto dir = plektra::test::freshDir ("workdir");
    std::ofstream (dir / "marker") << "x";
    const juce::File folder (juce::String (dir.string()));
    // The same question is asked in the marker's folder and in the test's own: exit code 0 and
    // then 1 show that the folder argument sets the child's working directory.
    EXPECT_EQ (proc::start ("test", { "-f", "marker" }, proc::Wait::yes, folder).exitCode, 0);
    EXPECT_EQ (proc::start ("test", { "-f", "marker" }, proc::Wait::yes).exitCode, 1);
}

// A program that runs on tells how it ended to the one who asked, from the reaping thread.
TEST (Processes, ProgramsThatRunOnTellHowTheyEnded)
{
    struct End
    {
        std::optional<int> code, signal;
    };
    auto run = [] (const std::vector<std::string>& args) {
        auto ended = std::make_shared<std::promise<End>>();
        auto result = ended->get_future();
        const auto r = proc::start ("/bin/sh", args, proc::Wait::no, {},
                                    [ended] (std::optional<int> code, std::optional<int> sig) { ended->set_value ({ code, sig }); });
        EXPECT_TRUE (r.started) << r.error;
        EXPECT_EQ (result.wait_for (std::chrono::seconds (60)), std::future_status::ready);
        return result.get();
    };
    const auto seven = run ({ "-c", "sleep 0.1; exit 7" });
    EXPECT_EQ (seven.code, 7);
    EXPECT_FALSE (seven.signal);
    const auto killed = run ({ "-c", "kill -KILL $$" });
    EXPECT_FALSE (killed.code);
    EXPECT_EQ (killed.signal, SIGKILL);
}

TEST (Processes, StartedProgramsGetNoInheritedDescriptors)
{
    const int fd = ::open ("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
    ASSERT_GE (fd, 3);
    // /proc/self is resolved in the child, so test looks at its own descriptors, and exit code 1
    // means this number is not open there.
    const auto r = proc::start ("test", { "-e", "/proc/self/fd/" + std::to_string (fd) }, proc::Wait::yes);
    ::close (fd);
    EXPECT_EQ (r.exitCode, 1);
}

TEST (Processes, ListShowsKernelAndProgramNames)
{
    const auto all = proc::list();
    ASSERT_FALSE (all.empty());
    EXPECT_TRUE (std::is_sorted (all.begin(), all.end(), [] (auto& a, auto& b) { return a.pid < b.pid; }));
    const auto self = std::find_if (all.begin(), all.end(), [] (auto& p) { return p.pid == ::getpid(); });
    ASSERT_NE (self, all.end());
    EXPECT_EQ (self->argvName, "platform_tests");
    EXPECT_EQ (self->name, "platform_tests");
}

TEST (Processes, NamesMatchOnlyExactly)
{
    // The fields are pid, kernel name and the name taken from the command line. The two names
    // differ for a script run by an interpreter and for a kernel thread, whose second name is
    // empty.
    const proc::ProcessInfo sleep { 1, "sleep", "sleep" };
    const proc::ProcessInfo sleepx { 2, "sleepx", "sleepx" };
    const proc::ProcessInfo script { 3, "tool", "python3" };
    const proc::ProcessInfo longName { 4, "averyveryverylon", "averyveryverylongname" };
    const proc::ProcessInfo kernel { 5, "kworker/0:1", "" };

    EXPECT_TRUE (proc::matchesName (sleep, "sleep"));
    EXPECT_FALSE (proc::matchesName (sleepx, "sleep"));
    EXPECT_FALSE (proc::matchesName (sleep, "sleepx"));
    EXPECT_FALSE (proc::matchesName (sleep, "slee"));
    EXPECT_FALSE (proc::matchesName (sleep, "Sleep"));
    EXPECT_FALSE (proc::matchesName (sleep, "sl*"));
    EXPECT_FALSE (proc::matchesName (sleep, ""));
    EXPECT_TRUE (proc::matchesName (script, "tool"));
    EXPECT_TRUE (proc::matchesName (script, "python3"));
    EXPECT_TRUE (proc::matchesName (longName, "averyveryverylongname"));
    EXPECT_FALSE (proc::matchesName (longName, "averyveryverylon")) << "a name cut by the kernel is no exact match";
    EXPECT_FALSE (proc::matchesName (longName, "averyveryverylonXXX"));
    EXPECT_FALSE (proc::matchesName (kernel, ""));
}

TEST (Processes, EndByNameEndsOnlyExactMatches)
{
    const auto dir = plektra::test::freshDir ("sleepers");
    // The pid keeps the name apart from those of other runs, and even with seven digits and the
    // added x it has 11 characters, so the kernel does not cut it.
    const std::string name = "pks" + std::to_string (::getpid());
    const auto exact = sleeperCopy (dir, name);
    const auto longer = sleeperCopy (dir, name + "x");

    std::vector<int> targets;
    for (int i = 0; i < 2; ++i)
    {
        const auto r = proc::start (exact, { "600" }, proc::Wait::no);
        ASSERT_TRUE (r.started) << r.error;
        targets.push_back (r.pid);
    }
    const auto bystander = proc::start (longer, { "600" }, proc::Wait::no);
    ASSERT_TRUE (bystander.started);

    const auto listed = proc::list();
    for (int pid : targets)
    {
        // Listing directly after the start requires that start returns only once the child carries
        // its new name.
        const auto it = std::find_if (listed.begin(), listed.end(), [pid] (auto& p) { return p.pid == pid; });
        ASSERT_NE (it, listed.end());
        EXPECT_EQ (it->argvName, name);
    }

    const auto result = proc::endByName (name);
    EXPECT_EQ (result.matched, 2);
    EXPECT_EQ (result.ended, 2);
    EXPECT_EQ (result.killed, 0);
    EXPECT_EQ (result.failed, 0);
    // There is no waiting here: endByName has to return only after the processes have ended.
    // isRunning counts a zombie as ended.
    for (int pid : targets)
        EXPECT_FALSE (isRunning (pid));
    EXPECT_TRUE (isRunning (bystander.pid)) << name + "x must survive ending " + name;
    EXPECT_TRUE (isRunning (::getpid()));

    EXPECT_EQ (proc::endByName (name).matched, 0);
    EXPECT_EQ (proc::endByName (name + "x").ended, 1);
    EXPECT_FALSE (isRunning (bystander.pid));
}

TEST (Processes, EndByNameKillsWhatIgnoresTermination)
{
    const auto dir = plektra::test::freshDir ("stubborn");
    const std::string name = "pkt" + std::to_string (::getpid());
    const auto program = sleeperCopy (dir, name);
    // The shell ignores SIGTERM and exec keeps that for the sleeper.
    const auto r = proc::start ("/bin/sh", { "-c", "trap '' TERM; exec \"$0\" 600", program }, proc::Wait::no);
    ASSERT_TRUE (r.started);

    // The exec has happened once the process carries the sleeper's name.
    proc::EndResult result;
    // Until the exec the process is listed as the shell and must not be ended by name yet. The
    // loop stops after the first match, and after 1000 tries at the latest.
    for (int attempt = 0; attempt < 1000 && result.matched == 0; ++attempt)
    {
        const auto all = proc::list();
        if (std::any_of (all.begin(), all.end(), [&] (auto& p) { return p.pid == r.pid && p.argvName == name; }))
            result = proc::endByName (name, 200);
        else
            std::this_thread::yield();
    }
    EXPECT_EQ (result.matched, 1);
    EXPECT_EQ (result.ended, 0);
    EXPECT_EQ (result.killed, 1);
    EXPECT_FALSE (isRunning (r.pid));
}

TEST (Processes, OpenUrlRefusesAnythingButWebAddresses)
{
    // Besides other schemes the list has strings that a launched program could take for options,
    // addresses without a host, and ones with a blank or a line break inside.
    for (const char* bad : { "", "   ", "file:///etc/passwd", "javascript:alert(1)", "-h", "--help", "ftp://example.com/",
                             "http://", "https://", "http://exa mple.com/", "https://example.com/\nsecond", "example.com" })
    {
        SCOPED_TRACE (bad);
        EXPECT_FALSE (proc::openUrl (bad));
    }
    EXPECT_FALSE (proc::openFolder (juce::File ("/no/such/folder/plektra")));
    EXPECT_FALSE (proc::openFolder (juce::File()));
}

TEST (Processes, OpenUrlHandsTheAddressToXdgOpenAsOneArgument)
{
    // A stand-in xdg-open early in PATH writes its arguments into a FIFO the test reads.
    const auto dir = plektra::test::freshDir ("fake-xdg");
    const auto fifo = dir / "args";
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
    {
        std::ofstream script (dir / "xdg-open");
        // The number of arguments is written before the first argument, so an address split in two
        // would show as 2 instead of 1.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$PLEKTRA_FAKE_OPEN_FIFO\"\n";
    }
    std::filesystem::permissions (dir / "xdg-open", std::filesystem::perms::owner_all);
    ScopedEnv env;
    env.set ("PATH", dir.string() + ":" + std::getenv ("PATH"));
    env.set ("PLEKTRA_FAKE_OPEN_FIFO", fifo.string());

    auto received = [&] () -> std::string
    {
        // A blocking open would hang for ever if no script came to write. The script in turn
        // blocks in its own open until this reader is there, so nothing is lost if it starts
        // first.
        const int fd = ::open (fifo.c_str(), O_RDONLY | O_NONBLOCK);
        std::string text;
        for (;;)
        {
            pollfd p { fd, POLLIN, 0 };
            // Waits up to ten seconds for each piece; a read of 0 bytes then marks the end, when
            // the script has closed its side.
            if (::poll (&p, 1, 10000) <= 0)
                break;
            char buf[512];
            const auto n = ::read (fd, buf, sizeof buf);
            if (n <= 0)
                break;
            text.append (buf, static_cast<size_t> (n));
        }
        ::close (fd);
        return text;
    };

    const std::string url = "https://tabs.example.com/search/advancedSearch.do?title=a+b;touch%20x&$(id)`id`&format=TAB";
    ASSERT_TRUE (proc::openUrl (url));
    EXPECT_EQ (received(), "1\n" + url + "\n");

    const auto folder = plektra::test::freshDir ("folder with blanks");
    ASSERT_TRUE (proc::openFolder (juce::File (juce::String (folder.string()))));
    EXPECT_EQ (received(), "1\n" + folder.string() + "\n");
}

TEST (Processes, AffinityAppliesToEveryThread)
{
    const auto original = proc::getAffinityMask();
    ASSERT_TRUE (original.has_value());
    ASSERT_NE (*original, 0u);
    EXPECT_EQ (proc::processorCount(), std::popcount (*original));

    ParkedThread other;
    // Keeps only the lowest set bit: for 1100 the negated value plus one ends in 0100, and the AND
    // leaves 0100.
    const std::uint64_t lowest = *original & (~*original + 1);
    ASSERT_TRUE (proc::setAffinityMask (lowest));
    EXPECT_EQ (proc::getAffinityMask(), lowest);
    cpu_set_t set;
    CPU_ZERO (&set);
    ASSERT_EQ (::sched_getaffinity (other.tid, sizeof set, &set), 0);
    EXPECT_EQ (CPU_COUNT (&set), 1);
    EXPECT_TRUE (CPU_ISSET (std::countr_zero (lowest), &set));

    EXPECT_FALSE (proc::setAffinityMask (0));
    EXPECT_EQ (proc::getAffinityMask(), lowest) << "a refused mask leaves the affinity as it was";

    ASSERT_TRUE (proc::setAffinityMask (*original));
    EXPECT_EQ (proc::getAffinityMask(), original);

    // Processors the machine lacks are refused.
    if (std::popcount (*original) < 64 && (*original >> 63) == 0 && std::thread::hardware_concurrency() < 64)
    {
        EXPECT_FALSE (proc::setAffinityMask (std::uint64_t { 1 } << 63));
        EXPECT_EQ (proc::getAffinityMask(), original);
    }
}

TEST (Processes, PriorityReachesEveryThreadAndRefusalIsReported)
{
    const std::pair<proc::Priority, int> table[] = {
        { proc::Priority::realtime, -20 }, { proc::Priority::high, -10 },       { proc::Priority::aboveNormal, -5 },
        { proc::Priority::normal, 0 },     { proc::Priority::belowNormal, 5 }, { proc::Priority::idle, 19 },
    };
    for (auto [p, nice] : table)
        EXPECT_EQ (proc::niceValueOf (p), nice);

    ParkedThread other;
    // getpriority may rightly return -1 as a nice value, so only errno, cleared beforehand, tells
    // a failure.
    errno = 0;
    const int before = ::getpriority (PRIO_PROCESS, 0);
    ASSERT_EQ (errno, 0);

    ASSERT_TRUE (proc::setPriority (proc::Priority::belowNormal));
    EXPECT_EQ (::getpriority (PRIO_PROCESS, 0), 5);
    // On Linux a nice value belongs to a thread, not the process, so the parked thread's id is
    // asked for separately.
    EXPECT_EQ (::getpriority (PRIO_PROCESS, static_cast<id_t> (other.tid)), 5);

    // Without the privilege to raise priority, the system refuses and the call says so.
    const bool privileged = ::geteuid() == 0;
    // Going from nice 5 back to 0 raises the priority. As root the call gives true and 0 is read
    // back; otherwise it gives false and 5 stays.
    EXPECT_EQ (proc::setPriority (proc::Priority::normal), privileged);
    if (privileged)
    {
        EXPECT_EQ (::getpriority (PRIO_PROCESS, 0), 0);
        ::setpriority (PRIO_PROCESS, 0, before);
    }
    else
        EXPECT_EQ (::getpriority (PRIO_PROCESS, 0), 5);
}
