// The tests' JACK server when the machine's registry of servers is full: the start fails at once
// and says why in jackd's words, where it waited its whole minute before and said nothing.
#include "tests/device/virtual/JackTestServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace
{
namespace test = plektra::test;

// Servers of the test's own, each ended and its files removed however the test ends.
struct Fillers
{
    struct Server
    {
        std::string name;
        pid_t pid = 0;
    };
    std::vector<Server> servers;
    ~Fillers()
    {
        for (const auto& s : servers)
        {
            ::kill (s.pid, SIGTERM);
            ::waitpid (s.pid, nullptr, 0);
            test::jackregistry::removeFilesOf (s.name);
        }
    }
};

TEST (JackTestServer, AFullRegistryFailsTheStartAtOnceInJackdsWords)
{
    ASSERT_TRUE (test::hasProgram ("jackd"));
    Fillers fillers;
    // Servers until one is turned away: the registry's slots all held by live servers. Named as the
    // suite's are, so that a run cut short leaves slots the next run hands back.
    std::string turnedAway;
    for (int i = 0; i < 16 && turnedAway.empty(); ++i)
    {
        const std::string name = "plektra-fill-" + std::to_string (::getpid()) + "-" + std::to_string (i);
        const auto log = (test::home() / (name + ".log")).string();
        const pid_t pid = test::jackregistry::spawn ({ "jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256" }, log);
        ASSERT_GT (pid, 0);
        int status = 0;
        bool exited = false;
        ASSERT_TRUE (test::waitUntil ([&] {
            exited = exited || ::waitpid (pid, &status, WNOHANG) == pid;
            return exited || test::jackregistry::socketOf (name);
        })) << "jackd -n " << name << " neither served nor ended";
        if (! exited)
        {
            fillers.servers.push_back ({ name, pid });
            continue;
        }
        std::ifstream in (log);
        turnedAway.assign ((std::istreambuf_iterator<char> (in)), {});
        ASSERT_NE (turnedAway.find ("Too many servers already active"), std::string::npos)
            << "jackd ended for another reason: " << turnedAway;
    }
    ASSERT_FALSE (turnedAway.empty()) << "the registry took " << fillers.servers.size() << " servers";

    const auto began = std::chrono::steady_clock::now();
    test::JackTestServer server ("plektra-full-" + std::to_string (::getpid()), 48000, 512);
    const auto up = server.waitUntilUp();
    const auto took = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    EXPECT_FALSE (up);
    EXPECT_LT (took, 10.0) << "the failed start took its time";
    EXPECT_NE (std::string (up.message()).find ("Too many servers already active"), std::string::npos) << up.message();

    // Once a slot is free again the same server starts.
    ASSERT_FALSE (fillers.servers.empty());
    ::kill (fillers.servers.back().pid, SIGTERM);
    ::waitpid (fillers.servers.back().pid, nullptr, 0);
    test::jackregistry::removeFilesOf (fillers.servers.back().name);
    fillers.servers.pop_back();
    test::JackTestServer again ("plektra-full-" + std::to_string (::getpid()), 48000, 512);
    EXPECT_TRUE (again.waitUntilUp());
}
} // namespace
