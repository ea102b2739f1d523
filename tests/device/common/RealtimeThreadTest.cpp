#include "device/common/RealtimeThread.h"
#include "tests/device/common/RealtimeTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>

#include <cstdio>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace plektra;

namespace
{
// Drops CAP_IPC_LOCK from the calling process's effective set, so that RLIMIT_MEMLOCK binds it.
void dropLockCapability()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (::syscall (SYS_capget, &header, data) == 0)
    {
        data[0].effective &= ~(1u << CAP_IPC_LOCK);
        ::syscall (SYS_capset, &header, data);
    }
}

// A figure of /proc/self/status in kB ("VmLck", "VmRSS").
long statusKb (const std::string& key)
{
    std::ifstream in ("/proc/self/status");
    for (std::string line; std::getline (in, line);)
        if (line.rfind (key + ":", 0) == 0)
            return std::stol (line.substr (key.size() + 1));
    return -1;
}
} // namespace

// A stream thread told the clock's priority goes under it, and never up.
TEST (RealtimePriority, LoweringToAPriorityNeverRaises)
{
    if (! test::realtimeAllowed())
        GTEST_SKIP() << "this user may not run FIFO threads";
    const struct
    {
        int from, to, expected;
    } cases[] = { { 93, 3, 3 }, { 2, 3, 2 }, { 0, 3, 0 } };
    for (const auto& c : cases)
    {
        int after = -1;
        std::thread t ([&] {
            if (c.from > 0)
                device::setCurrentRealtimePriority (c.from);
            device::lowerCurrentToPriority (c.to);
            after = test::fifoPriority();
        });
        t.join();
        EXPECT_EQ (after, c.expected) << c.from << " to " << c.to;
    }
}

// Locking is lazy: what the process touches stays in memory, and a large mapping it has not touched
// costs nothing. Under a limit the memory is left unlocked and the message says what the limit
// allows. Each case runs in a child, which the lock does not outlive.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtime answers mlockall with success and locks nothing.
constexpr bool lockReallyLocks = false;
#else
constexpr bool lockReallyLocks = true;
#endif

TEST (MemoryLock, LocksLazilyWhereAllowedAndSaysWhyNot)
{
    for (const bool limited : { false, true })
    {
        int pipeFd[2];
        ASSERT_EQ (::pipe (pipeFd), 0);
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            ::close (pipeFd[0]);
            if (limited)
            {
                rlimit small { 64 * 1024, 64 * 1024 };
                ::setrlimit (RLIMIT_MEMLOCK, &small);
                dropLockCapability();
            }
            const long rssBefore = statusKb ("VmRSS");
            const auto said = device::lockMemory();
            // 64 MB reserved and never touched.
            void* untouched = ::mmap (nullptr, 64 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            const long rssAfter = statusKb ("VmRSS");
            const std::string report = said + "\n" + std::to_string (statusKb ("VmLck")) + " " + std::to_string (rssAfter - rssBefore) + " "
                                       + (untouched == MAP_FAILED ? "failed" : "mapped") + "\n";
            [[maybe_unused]] auto w = ::write (pipeFd[1], report.data(), report.size());
            ::_exit (0);
        }
        ::close (pipeFd[1]);
        std::string report;
        char buffer[512];
        for (ssize_t n; (n = ::read (pipeFd[0], buffer, sizeof buffer)) > 0;)
            report.append (buffer, static_cast<std::size_t> (n));
        ::close (pipeFd[0]);
        int status = 0;
        ::waitpid (child, &status, 0);
        ASSERT_TRUE (WIFEXITED (status)) << report;
        long locked = -1, grown = -1;
        char mapped[16] {};
        const auto newline = report.find ('\n');
        ASSERT_NE (newline, std::string::npos) << report;
        ASSERT_EQ (std::sscanf (report.c_str() + newline + 1, "%ld %ld %15s", &locked, &grown, mapped), 3) << report;
        const std::string said = report.substr (0, newline);
        EXPECT_STREQ (mapped, "mapped") << said;
        // The limited child has neither an unlimited limit nor the capability: it never locks.
        if (limited)
        {
            EXPECT_EQ (said.rfind ("memory not locked: ", 0), 0u) << said;
        }
        if (said.rfind ("memory locked", 0) == 0)
        {
            if (lockReallyLocks)
            {
                EXPECT_GT (locked, 0) << said;
            }
            EXPECT_LT (grown, 16 * 1024) << "kB: the lock brought in what was never touched";
        }
        else
        {
            EXPECT_EQ (said.rfind ("memory not locked: ", 0), 0u) << said;
            EXPECT_EQ (locked, 0) << said;
            EXPECT_NE (said.find ("64 kB"), std::string::npos) << said;
        }
    }
}
