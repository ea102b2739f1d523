#pragma once

#include "tests/support/TestSupport.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Starts a program (looked up in PATH) with its standard streams on the given files (standard error
// with standard output when `err` is empty); the process id, or -1.
inline pid_t spawnWithFiles (std::vector<std::string> args, const std::string& in, const std::string& out,
                             const std::string& err = {})
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err.empty())
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen (&actions, 2, err.c_str(), O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

// The local stand-in for the online service (online_server.py): one process per server, started by
// the test, answering from a script file the test rewrites, logging every request as a JSON line.
class OnlineTestServer
{
public:
    explicit OnlineTestServer (bool tls, const std::string& stem = "online-server")
        : dir (plektra::test::freshDir (stem)), secure (tls)
    {
        const auto script = (plektra::test::sourceDir() / "tests/common/online/online_server.py").string();
        const auto out = (dir / "out.txt").string();
        std::vector<std::string> args { "python3", script, "--dir", dir.string() };
        if (tls)
            args.push_back ("--tls");
        pid = spawnWithFiles (args, "/dev/null", out);
        // A loaded machine starts Python and makes two RSA keys slowly.
        plektra::test::waitUntil ([&] {
            std::ifstream in (out);
            std::string word;
            if (in >> word && word == "READY")
                in >> port;
            return port > 0;
        }, 90);
        setScript ("{}");
    }

    ~OnlineTestServer()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            ::waitpid (pid, &status, 0);
        }
    }

    bool isRunning() const { return port > 0; }
    int getPort() const { return port; }
    std::string endpoint (const std::string& host = "localhost") const
    {
        return std::string (secure ? "https://" : "http://") + host + ":" + std::to_string (port);
    }
    std::string caFile() const { return (dir / "ca.pem").string(); }

    void setScript (const std::string& json)
    {
        const auto tmp = dir / "script.json.tmp";
        std::ofstream (tmp) << json;
        std::filesystem::rename (tmp, dir / "script.json");
    }

    // Every request logged so far, oldest first.
    juce::Array<juce::var> requests() const
    {
        juce::Array<juce::var> all;
        std::ifstream in (dir / "requests.jsonl");
        std::string line;
        while (std::getline (in, line))
            all.add (juce::JSON::parse (juce::String (line)));
        return all;
    }
    void clearLog() { std::filesystem::remove (dir / "requests.jsonl"); }

    const std::filesystem::path dir;

private:
    bool secure;
    pid_t pid = -1;
    int port = 0;
};
