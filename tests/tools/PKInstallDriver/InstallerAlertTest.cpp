// The driver installer as a desktop user meets it: started with no terminal by a user who is not
// root, it asks for the system's rights through pkexec (here a stand-in on PATH), shows its
// messages as boxes on the display in the user's language, and keeps its step log, its own steps
// and the system step's, in the user's application-data folder.
#include "platform/Folders.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TakeAlong.h"
#include "tests/tools/plektra/MessageBoxProbe.h"
#include "tools/PKInstallDriver/DriverInstaller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using plektra::tools::DriverInstaller;
using namespace plektra::test::messagebox;
constexpr uid_t nobody = 65534;

void writeScript (const fs::path& path, const std::string& body)
{
    std::ofstream (path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions (path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                               | fs::perms::others_exec);
}

// A sanitizer's options as another user can follow them: a suppressions file they name lies in the
// checkout, which that user may not enter (ThreadSanitizer then ends the program at its start), so
// it goes along into `own` and the option names the copy.
std::string optionsTakenAlong (const std::string& options, const fs::path& own)
{
    std::string out, item;
    std::istringstream in (options);
    while (std::getline (in, item, ':'))
    {
        const std::string key = "suppressions=";
        if (item.rfind (key, 0) == 0)
        {
            const fs::path from = item.substr (key.size());
            const auto to = own / ("sanitizer-" + from.filename().string());
            std::error_code failed;
            fs::copy_file (from, to, fs::copy_options::overwrite_existing, failed);
            if (! failed)
                item = key + to.string();
        }
        out += (out.empty() ? "" : ":") + item;
    }
    return out;
}

std::vector<std::string> linesOf (const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in (file);
    for (std::string l; std::getline (in, l);)
        lines.push_back (l);
    return lines;
}

class InstallerAsUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        x.start();
        // A user other than the test's must reach everything the installer reads and writes.
        shared = plektra::test::sharedFolder ("driver-installer");
        own = shared / "own";
        home = shared / "home";
        root = shared / "root";
        fs::create_directories (shared / "bin");
        fs::create_directories (own);
        // The build tree may be closed to that user (a checkout in a home only its owner enters).
        taken = plektra::test::takeAlong (PLEKTRA_PKINSTALLDRIVER, own);
        ASSERT_FALSE (taken.program.empty()) << "the installer and its libraries could not be copied";
        for (const auto& f : fs::directory_iterator (PLEKTRA_DRIVER_PACKAGE))
            fs::copy (f.path(), own / f.path().filename());
        // The user's session has no service manager here: the initialiser's start is refused.
        writeScript (shared / "bin/systemctl", "exit 1");
        for (const auto& d : { home, root })
        {
            fs::create_directories (d);
            ASSERT_EQ (::chown (d.c_str(), nobody, nobody), 0) << "the test hands folders to another user, which takes root";
        }
    }
    void TearDown() override
    {
        x.finish();
        fs::remove_all (shared);
    }

    // Where the program keeps the step log for that user, by the program's own folder rule.
    fs::path stepLog() const
    {
        ScopedEnv env;
        env.set ("PLEKTRA_HOME", (home / "plektra").string());
        env.set ("HOME", home.string());
        const auto data = plektra::platform::folders::get (plektra::platform::folders::Kind::userApplicationData, false);
        return fs::path (data.getFullPathName().toStdString()) / "ALDOR" / "Plektra" / "Install.log";
    }

    // Starts the installer as user nobody, as the program starts it: no arguments, no terminal.
    // `closed`: the checkout and its build tree are folders only their owner may enter, as in a
    // clone in root's home, for the installer's run alone (a mount namespace of its own).
    void start (juce::ChildProcess& installer, const std::string& language, bool closed = false)
    {
        juce::StringArray command;
        if (closed)
        {
            command.addArray ({ "unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                                "for d; do [ \"$d\" = -- ] && break; mount -t tmpfs -o mode=0700 plektra-closed \"$d\" || exit 126; "
                                "shift; done; shift; exec \"$@\"",
                                "sh" });
            const auto source = fs::weakly_canonical (plektra::test::sourceDir());
            const auto build = fs::weakly_canonical (plektra::test::binaryDir());
            for (const auto& tree : { source, build })
            {
                const auto within = [] (const fs::path& inner, const fs::path& outer) {
                    const auto rest = fs::relative (inner, outer);
                    return ! rest.empty() && *rest.begin() != "..";
                };
                ASSERT_FALSE (within (fs::weakly_canonical (shared), tree)) << "the test's shared folder lies in " << tree;
                if (tree == source || ! within (tree, source))
                    command.add (tree.string());
            }
            command.add ("--");
        }
        command.addArray ({ "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "env", "-i",
                                    "PATH=" + (shared / "bin").string() + ":/usr/bin:/bin",
                                    "DISPLAY=" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).toStdString(),
                                    "HOME=" + home.string(), "PLEKTRA_HOME=" + (home / "plektra").string(),
                                    "PLEKTRA_SETUP_ROOT=" + root.string(), "LANG=" + language });
        for (const auto& assignment : taken.environment)
            command.add (assignment);
        // The user's environment is left behind, the test run's sanitizer settings are not: without
        // them a sanitizer tree's installer runs with the sanitizer's defaults, and LeakSanitizer's
        // check at exit takes what libX11 allocated for its display for leaks once the toolkit has
        // unloaded libX11 (the only pointers to it were in that library's data), and ends the
        // installer with its own status in place of the installer's.
        for (const char* name : { "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
            if (const char* value = std::getenv (name); value != nullptr)
                command.add (juce::String (name) + "=" + optionsTakenAlong (value, own));
        command.add (taken.program.string());
        // The programs on the way there (setpriv, env) load the copied guard too: the one in the
        // build tree may be closed to them.
        ScopedEnv env;
        if (! taken.preload.empty())
            env.set ("LD_PRELOAD", taken.preload);
        ASSERT_TRUE (installer.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }

    // Waits for the next box with the caption, checks that it is drawn, and answers it.
    void answerBox (const std::string& caption, const std::string& name, std::string& previous)
    {
        const auto box = visibleWindow (caption, previous);
        ASSERT_FALSE (box.empty()) << "no box named \"" << caption << "\" showed";
        const auto area = geometry (box);
        ASSERT_FALSE (area.isEmpty());
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return drawnWithText (plektra::test::screenArea (area, name)); }))
            << "the box shows no text";
        answer (box);
        previous = box;
    }

    void finish (juce::ChildProcess& installer, std::string& previous, const std::string& caption)
    {
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return ! installer.isRunning(); }, plektra::test::waitSeconds, [&] {
            // A box shown again under the same window is answered again.
            std::string out;
            plektra::test::runProgram ({ "xdotool", "search", "--onlyvisible", "--name", "^" + caption + "$" }, &out);
            if (const auto now = out.substr (0, out.find ('\n')); ! now.empty() && now == previous)
                answer (now);
        })) << "the installer did not end";
    }

    struct Ended
    {
        int exitCode = -1;
        std::string said;
    };
    // Starts the installer, answers its two boxes (the notice, then the outcome) and waits for it
    // to end; `notice` and `outcome` name the boxes' pictures.
    Ended runAnswering (const std::string& language, int languageId, const std::string& notice, const std::string& outcome,
                        bool closed = false)
    {
        juce::ChildProcess installer;
        start (installer, language, closed);
        const auto caption = DriverInstaller::textIn (languageId, 104);
        std::string previous;
        answerBox (caption, notice, previous); // the password may be asked for
        answerBox (caption, outcome, previous);
        finish (installer, previous, caption);
        return { (int) installer.getExitCode(), installer.readAllProcessOutput().toStdString() };
    }

    plektra::test::OwnXServer x;
    fs::path shared, own, home, root;
    plektra::test::TakenAlong taken;
};

TEST_F (InstallerAsUser, RefusedSystemStepIsAnAlertInTheUsersLanguage)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    ASSERT_TRUE (plektra::test::hasProgram ("setpriv"));
    writeScript (shared / "bin/pkexec", "echo 'Error executing command as another user: Not authorized' >&2\nexit 127");

    ASSERT_EQ (DriverInstaller::textIn (1031, 104), "Plektra USB-Treiberinstallation");
    const auto [exitCode, said] = runAnswering ("de_DE.UTF-8", 1031, "driver-installer-notice.png", "driver-installer-refused.png");
    EXPECT_EQ (exitCode, DriverInstaller::updateFailed) << said;
    EXPECT_NE (said.find (DriverInstaller::textIn (1031, 109)), std::string::npos) << said;
    EXPECT_NE (said.find ("Die Installation des Plektra USB-Treibers ist fehlgeschlagen."), std::string::npos) << said;

    // Only the user's own first step was reached.
    EXPECT_EQ (linesOf (stepLog()), std::vector<std::string> { "E2BA713C-7DB9-4506-9A01-D5DE8EF30A10" });
}

TEST_F (InstallerAsUser, AuthorisedRunLogsItsStepsAndTheSystemSteps)
{
    // The stand-in grants the rights: the system step runs as the same user, on the test's root.
    writeScript (shared / "bin/pkexec", "exec \"$@\"");

    const auto [exitCode, said] = runAnswering ("C.UTF-8", 1033, "driver-installer-notice-en.png", "driver-installer-done.png");
    EXPECT_EQ (exitCode, 0) << said;
    EXPECT_NE (said.find ("The Plektra USB Driver has been installed successfully."), std::string::npos) << said;

    // The fresh path, in the order its steps were taken, whichever of the two runs took them.
    const std::vector<std::string> fresh {
        "E2BA713C-7DB9-4506-9A01-D5DE8EF30A10", "0B9589C1-C8E8-4870-B0C8-E73DF194C161", "0B9589C1-C8E8-4870-B0C8-E73DF194C117",
        "0B9589C1-C8E8-4870-B0C8-E73DF194C118", "0B9589C1-C8E8-4870-B0C8-E73DF194C119", "0B9589C1-C8E8-4870-B0C8-E73DF194C120",
        "0B9589C1-C8E8-4870-B0C8-E73DF194C121", "0B9589C1-C8E8-4870-B0C8-E73DF194C122", "0B9589C1-C8E8-4870-B0C8-E73DF194C123",
        "0B9589C1-C8E8-4870-B0C8-E73DF194C124", "0B9589C1-C8E8-4870-B0C8-E73DF194C125", "E588CB43-F387-4fa9-9887-810CE4402E2A",
    };
    EXPECT_EQ (linesOf (stepLog()), fresh) << said;
}

// From a checkout in a home only its owner may enter (root's, mode 0700), the installer the user
// starts still runs: what it loads from the build tree, and the run's guard, came along with it.
TEST_F (InstallerAsUser, RunsFromACheckoutOnlyItsOwnerMayEnter)
{
    ASSERT_TRUE (plektra::test::hasProgram ("unshare"));
    writeScript (shared / "bin/pkexec", "echo 'Error executing command as another user: Not authorized' >&2\nexit 127");

    const auto [exitCode, said] = runAnswering ("C.UTF-8", 1033, "driver-installer-closed-notice.png",
                                                "driver-installer-closed-refused.png", true);
    EXPECT_EQ (exitCode, DriverInstaller::updateFailed) << said;
    EXPECT_EQ (said.find ("cannot open shared object"), std::string::npos) << said;
    EXPECT_EQ (said.find ("cannot be preloaded"), std::string::npos) << said;
}

// Every language the string tables have carries each message the installer shows, in words of its
// own where English has a sentence.
TEST (InstallerTexts, EveryMessageInEveryLanguage)
{
    for (const int language : { 1033, 1031, 1036, 1041, 3082 })
        for (int entry = 104; entry <= 112; ++entry)
        {
            SCOPED_TRACE (testing::Message() << language << " entry " << entry);
            const auto text = DriverInstaller::textIn (language, entry);
            EXPECT_FALSE (text.empty());
            if (language != 1033)
            {
                EXPECT_NE (text, DriverInstaller::textIn (1033, entry));
            }
        }
    EXPECT_EQ (DriverInstaller::textIn (1033, 109),
               "The Plektra USB Driver installation failed. Reconnect the Plektra Monitor to your computer and relaunch the Plektra Software.");
    EXPECT_EQ (DriverInstaller::textIn (1036, 108), "Le pilote USB Plektra a été installé avec succès.");
}
} // namespace
