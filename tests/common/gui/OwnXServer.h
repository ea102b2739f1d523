#pragma once

// An X server (Xvfb) of a test's own, so that no other test's windows, window manager or keys meet
// the ones it drives with real input. Started before the toolkit opens its display (the fixture's
// SetUp, before the GUI singletons), ended once the toolkit has closed it: at the next test's start or
// when the process ends.

#include "tests/support/TestSupport.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace plektra::test
{
struct FinishedXServers
{
    std::vector<std::unique_ptr<juce::ChildProcess>> servers;
    void endAll()
    {
        for (auto& s : servers)
            s->kill();
        servers.clear();
    }
    ~FinishedXServers() { endAll(); }

    static FinishedXServers& get()
    {
        static FinishedXServers f;
        return f;
    }
};

struct OwnXServer
{
    std::unique_ptr<juce::ChildProcess> server;
    juce::String previousDisplay;

    // A free display number of this machine, its server started and answering; DISPLAY names it.
    void start()
    {
        FinishedXServers::get().endAll();
        ASSERT_TRUE (hasProgram ("Xvfb")) << "scripts/deps.sh installs xvfb";
        previousDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        for (int n = 400 + (int) (getpid() % 500); n < 1400; ++n)
        {
            if (juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists() || juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists())
                continue;
            server = std::make_unique<juce::ChildProcess>();
            if (! server->start (juce::StringArray { "Xvfb", ":" + juce::String (n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, 0))
                continue;
            const auto socket = juce::File ("/tmp/.X11-unix/X" + juce::String (n));
            for (int i = 0; i < 250 && ! socket.exists() && server->isRunning(); ++i)
                juce::Thread::sleep (20);
            if (! server->isRunning())
                continue;
            setenv ("DISPLAY", (":" + juce::String (n)).toRawUTF8(), 1);
            for (int i = 0; i < 100; ++i)
            {
                std::string out;
                runProgram ({ "xprop", "-root", "-len", "0" }, &out);
                if (! out.empty())
                    break;
                juce::Thread::sleep (20);
            }
            return;
        }
        FAIL() << "no free X display";
    }

    // The server is ended later (see above); DISPLAY names the shared display again.
    void finish()
    {
        if (server != nullptr)
            FinishedXServers::get().servers.push_back (std::move (server));
        if (previousDisplay.isNotEmpty())
            setenv ("DISPLAY", previousDisplay.toRawUTF8(), 1);
    }
};
} // namespace plektra::test
