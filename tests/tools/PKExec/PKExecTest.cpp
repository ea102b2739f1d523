// The tray launcher: its auto-start rule as a table, then the program on a display of the test's
// own: its icon window, the double click that starts the Plektra beside it, a second start, and
// SIGTERM. No tray host runs there, so the test shows the icon's window itself where a host would
// embed it.
#include "tests/common/gui/OwnXServer.h"
#include "tests/support/TestSupport.h"
#include "tools/PKExec/TrayLauncher.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
namespace px = plektra::tools::pkexec;
using plektra::test::runProgram;

void write (const fs::path& p, const std::string& text)
{
    fs::create_directories (p.parent_path());
    std::ofstream (p) << text;
}

TEST (AutoStart, ValuesAndFilesAsTheRuleReadsThem)
{
    const std::vector<std::pair<const char*, bool>> values { { "0", false }, { "false", false }, { "no", false }, { "", false }, { "2", false },
                                                             { "1", true },  { "Yes", true },    { "true", true }, { "Y", true },  { " y", true },
                                                             { "T", true },  { "\t1", true } };
    for (const auto& [v, on] : values)
        EXPECT_EQ (px::autoStartValueIsOn (v), on) << "\"" << v << "\"";

    const auto dir = plektra::test::freshDir ("autostart");
    const std::vector<std::tuple<const char*, const char*, bool>> files {
        { "missing", nullptr, true },
        { "empty", "", true },
        { "broken", "<Preferences><Start>", true },
        { "no start", "<Preferences><Other/></Preferences>", true },
        { "no settings", "<Preferences><Start/></Preferences>", true },
        { "no attribute", "<Preferences><Start><Settings/></Start></Preferences>", true },
        { "off", "<Preferences><Start><Settings AutoStart=\"0\"/></Start></Preferences>", false },
        { "on", "<Preferences><Start><Settings AutoStart=\"1\"/></Start></Preferences>", true },
        { "other root, other case", "<Whatever><START><settings autostart=\"no\"/></START></Whatever>", false },
        { "only the first Start counts", "<P><Start/><Start><Settings AutoStart=\"0\"/></Start></P>", true },
    };
    for (const auto& [name, content, on] : files)
    {
        const auto file = dir / (std::string (name) + ".xml");
        if (content != nullptr)
            write (file, content);
        EXPECT_EQ (px::isAutoStartEnabled (juce::File (file.string())), on) << name;
    }
}

TEST (AutoStart, ProgramNamesAreMatchedExactly)
{
    EXPECT_TRUE (px::isProgramRunning (juce::File ("/proc/self/comm").loadFileAsString().trimEnd()));
    EXPECT_FALSE (px::isProgramRunning ("no-such-program-x"));
}

class TrayProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
        x.start();
    }
    void TearDown() override
    {
        for (const auto pid : { program })
            if (pid > 0)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
            }
        x.finish();
    }
    static pid_t spawn (const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        pid_t pid = -1;
        posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        return pid;
    }
    static int exitOf (pid_t& pid, int seconds)
    {
        int status = -1;
        if (! plektra::test::waitUntil ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, seconds))
            return -1;
        pid = -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    plektra::test::OwnXServer x;
    pid_t program = -1;
};

// A copy of PKExec beside a stand-in Plektra that notes its start.
TEST_F (TrayProgram, IconDoubleClickSecondStartAndSigterm)
{
    const auto home = plektra::test::freshDir ("pkexec-home");
    const auto bin = home / "lib";
    fs::create_directories (bin);
    fs::copy_file (PLEKTRA_PKEXEC, bin / "PKExec");
    write (bin / "Plektra", "#!/bin/sh\necho started >> \"" + (home / "plektra-started").string() + "\"\n");
    fs::permissions (bin / "Plektra", fs::perms::owner_all);
    ::setenv ("PLEKTRA_HOME", home.c_str(), 1);

    program = spawn ({ (bin / "PKExec").string() });
    std::string icon;
    ASSERT_TRUE (plektra::test::waitUntil ([&] {
        std::string out;
        runProgram ({ "xdotool", "search", "--name", "^PKExec$" }, &out);
        icon = out.substr (0, out.find ('\n'));
        return ! icon.empty();
    })) << "no icon window";
    runProgram ({ "xdotool", "windowmap", "--sync", icon });
    runProgram ({ "xdotool", "windowmove", "--sync", icon, "20", "20" });
    juce::Thread::sleep (500);
    EXPECT_EQ (runProgram ({ "import", "-window", "root", "-crop", "60x60+0+0", (plektra::test::binaryDir() / "pkexec-icon-disconnected.png").string() }), 0);

    // A second start leaves at once: one icon.
    auto second = spawn ({ (bin / "PKExec").string() });
    EXPECT_EQ (exitOf (second, 10), 0);

    std::string geometry;
    runProgram ({ "xdotool", "getwindowgeometry", "--shell", icon }, &geometry);
    const juce::String g (geometry);
    const int cx = g.fromFirstOccurrenceOf ("X=", false, false).getIntValue() + g.fromFirstOccurrenceOf ("WIDTH=", false, false).getIntValue() / 2;
    const int cy = g.fromFirstOccurrenceOf ("Y=", false, false).getIntValue() + g.fromFirstOccurrenceOf ("HEIGHT=", false, false).getIntValue() / 2;
    runProgram ({ "xdotool", "mousemove", "--sync", std::to_string (cx), std::to_string (cy), "click", "--repeat", "2", "--delay", "80", "1" });
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return fs::exists (home / "plektra-started"); }, 10)) << "the double click started no Plektra";

    ::kill (program, SIGTERM);
    EXPECT_EQ (exitOf (program, 10), 0) << "SIGTERM quits without asking";
    ::unsetenv ("PLEKTRA_HOME");
}
} // namespace
