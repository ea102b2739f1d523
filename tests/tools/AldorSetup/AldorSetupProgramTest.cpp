// The program itself on a display of the test's own, driven with real input (xdotool): a run that
// the machine's going down interrupts, and the start its run-once entry makes at the next log-in.
#include "platform/Processes.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/support/TestSupport.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;
namespace processes = plektra::platform::processes;
using plektra::test::runProgram;
using plektra::test::waitUntil;

const char* const caption = "ALDOR Application Installer";

std::vector<std::string> visibleWindows()
{
    std::string out;
    runProgram ({ "xdotool", "search", "--onlyvisible", "--name", std::string ("^").append (caption).append ("$") }, &out);
    std::vector<std::string> ids;
    std::istringstream in (out);
    for (std::string id; in >> id;)
        ids.push_back (id);
    return ids;
}

// Button 1 (Install, then Close) of a Standard window without Browse, in its client pixels.
constexpr int button1X = 274, button1Y = 242;

void clickAt (const std::string& window, int x, int y)
{
    runProgram ({ "xdotool", "mousemove", "--window", window, std::to_string (x), std::to_string (y), "click", "1" });
}

// The arguments of a desktop entry's Exec line: quoted arguments unescaped as its rules say.
std::vector<std::string> execArguments (const std::string& line)
{
    std::vector<std::string> args;
    std::string current;
    bool quoted = false, any = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (quoted && c == '\\' && i + 1 < line.size())
            current += line[++i];
        else if (c == '"')
            quoted = ! quoted, any = true;
        else if (c == ' ' && ! quoted)
        {
            if (any)
                args.push_back (current);
            current.clear();
            any = false;
        }
        else
            current += c, any = true;
    }
    if (any)
        args.push_back (current);
    return args;
}

// Ends a started program when the test stops early.
struct Ender
{
    int pid;
    ~Ender()
    {
        if (::kill (pid, 0) == 0)
            ::kill (pid, SIGKILL);
    }
};

std::string readFile (const fs::path& p)
{
    std::ifstream in (p);
    return { std::istreambuf_iterator<char> (in), {} };
}

TEST (AldorSetupProgram, InterruptedRunGoesOnAtTheNextLogin)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool")) << "scripts/deps.sh installs xdotool";
    plektra::test::OwnXServer x;
    x.start();
    const auto dir = plektra::test::freshDir ("stick") / "my setup";
    fs::create_directories (dir);
    fs::copy_file (PLEKTRA_ALDORSETUP, dir / "AldorSetup");
    const auto calls = dir.parent_path() / "calls";
    auto script = [&] (const std::string& name, const std::string& body) {
        std::ofstream (dir / name) << "#!/bin/sh\necho \"" << name << " $*\" >> '" << calls.string() << "'\n" << body;
        fs::permissions (dir / name, fs::perms::owner_all);
    };
    script ("install-a", "while [ ! -e '" + (dir.parent_path() / "released").string() + "' ]; do sleep 0.05; done\n");
    script ("install-b", "exit 3\n");
    script ("install-c", "exit 0\n");
    std::ofstream (dir / "AldorSetup.INI") << "[MarlowSetup]\nProduct=Plektra\n[WINXP]\n1=A\n2=B\n3=C\n"
                                              "[A]\nPackageName=Alpha\nInstaller=0:install-a\nInstall=Yes\n"
                                              "[B]\nPackageName=Beta\nInstaller=0:install-b\nInstall=Yes\n"
                                              "[C]\nPackageName=Gamma\nInstaller=0:install-c\nInstall=Yes\n";
    auto lines = [&] {
        std::vector<std::string> l;
        std::ifstream in (calls);
        for (std::string s; std::getline (in, s);)
            l.push_back (s);
        return l;
    };

    // First start: Install, and the machine goes down while the first installer runs.
    auto first = processes::start ((dir / "AldorSetup").string(), {}, processes::Wait::no, juce::File (juce::String (dir.string())));
    ASSERT_TRUE (first.started) << first.error;
    Ender endFirst { first.pid };
    ASSERT_TRUE (waitUntil ([] { return visibleWindows().size() == 1; }, 60)) << "no setup window";
    // A second start hands over to the first and ends with 0, without a window of its own.
    EXPECT_EQ (processes::start ((dir / "AldorSetup").string(), {}, processes::Wait::yes).exitCode, 0);
    EXPECT_EQ (visibleWindows().size(), 1u);
    // Install; a click that comes before the window takes input is given again.
    ASSERT_TRUE (waitUntil ([&] {
        if (const auto w = visibleWindows(); w.size() == 1)
            clickAt (w[0], button1X, button1Y);
        return waitUntil ([&] { return lines().size() == 1; }, 2);
    }, 60)) << "the first installer was not started";
    const auto home = plektra::test::home();
    const auto entry = home / "config/autostart/MarlowSetup.desktop";
    ASSERT_TRUE (waitUntil ([&] { return fs::exists (entry); }, 20));
    EXPECT_TRUE (visibleWindows().empty()) << "the window stays hidden while a waited-for installer runs";
    ::kill (first.pid, SIGKILL);
    ASSERT_TRUE (waitUntil ([&] { return ::kill (first.pid, 0) != 0; }, 20));
    std::ofstream (dir.parent_path() / "released").close();

    // The next log-in starts what the entry names.
    std::string out;
    EXPECT_EQ (runProgram ({ "desktop-file-validate", entry.string() }, &out), 0) << out;
    const auto text = readFile (entry);
    const auto exec = text.substr (text.find ("Exec=") + 5, text.find ('\n', text.find ("Exec=")) - text.find ("Exec=") - 5);
    const auto args = execArguments (exec);
    ASSERT_EQ (args.size(), 2u) << exec;
    EXPECT_EQ (args[0], (dir / "AldorSetup").string());
    EXPECT_EQ (args[1], "/Reboot");
    auto second = processes::start (args[0], { args[1] }, processes::Wait::no, juce::File (juce::String (home.string())));
    ASSERT_TRUE (second.started) << second.error;
    Ender endSecond { second.pid };
    EXPECT_TRUE (waitUntil ([&] { return ! fs::exists (entry); }, 30)) << "the run-once entry stays";
    // The question to go on, then the second installer's failure: each answered with OK.
    for (int message = 0; message < 2; ++message)
    {
        ASSERT_TRUE (waitUntil ([] { return visibleWindows().size() == 2; }, 60)) << "message " << message;
        // The box takes the focus as it shows (it is modal): the key goes to the program's window
        // that has it.
        ASSERT_TRUE (plektra::test::pressKeysInFocus (second.pid, { "Return" }, { .seconds = 30 }))
            << "message " << message << " never had the focus";
        ASSERT_TRUE (waitUntil ([] { return visibleWindows().size() < 2; }, 30)) << "message " << message << " stayed";
    }
    ASSERT_TRUE (waitUntil ([&] { return lines().size() == 3 && visibleWindows().size() == 1; }, 60));
    EXPECT_EQ (lines(), (std::vector<std::string> { "install-a ", "install-b ", "install-c " }));
    EXPECT_TRUE (fs::exists (entry)) << "until the finished run is closed";
    ASSERT_TRUE (waitUntil ([&] {
        if (const auto w = visibleWindows(); w.size() == 1)
            clickAt (w[0], button1X, button1Y); // Close
        return waitUntil ([&] { return ::kill (second.pid, 0) != 0; }, 2);
    }, 60)) << "Close did not end the program";
    EXPECT_FALSE (fs::exists (entry));
    EXPECT_EQ (readFile (home / "config/plektra/UserRegistry.xml").find ("ALDORSETUP"), std::string::npos);
    x.finish();
}
} // namespace
