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
#include <string>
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

    // A display of its own, its server started and answering; DISPLAY names it. The server picks a
    // free number itself and tells it (-displayfd), so tests starting together never share one.
    void start()
    {
        FinishedXServers::get().endAll();
        ASSERT_TRUE (hasProgram ("Xvfb")) << "scripts/deps.sh installs xvfb";
        previousDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        server = std::make_unique<juce::ChildProcess>();
        // -noreset: a server that resets as its last client leaves turns the next ones away while it
        // does, and a window manager or tool turned away that way is gone for the whole test.
        ASSERT_TRUE (server->start (juce::StringArray { "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset" },
                                    juce::ChildProcess::wantStdOut));
        std::string number;
        for (char c = 0; number.size() < 8;)
        {
            if (server->readProcessOutput (&c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ASSERT_FALSE (number.empty()) << "Xvfb named no display";
        setenv ("DISPLAY", (":" + number).c_str(), 1);
        ASSERT_TRUE (waitUntil ([] {
            std::string out;
            runProgram ({ "xprop", "-root", "-len", "0" }, &out);
            return ! out.empty();
        })) << "the X server on DISPLAY=:" << number << " did not answer";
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

// `Fixture` on an X server of its own: the server answers before the fixture's SetUp and is let go
// after its TearDown.
template <typename Fixture>
struct OnOwnXServer : Fixture
{
    OwnXServer ownDisplay;

    void SetUp() override
    {
        ownDisplay.start();
        Fixture::SetUp();
    }
    void TearDown() override
    {
        Fixture::TearDown();
        ownDisplay.finish();
    }
};
} // namespace plektra::test
