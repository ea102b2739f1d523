// The running program driven as a user would: keys pressed with xdotool in its main window, its place
// read with xwininfo.
#include "tests/common/gui/OwnXServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
using plektra::test::runProgram;

std::string trimmed (std::string s)
{
    while (! s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// The first visible window of that process with exactly this name, or empty. Other tests may run
// the program on the same display at the same time.
std::string findWindow (pid_t pid, const std::string& name)
{
    std::string out;
    runProgram ({ "xdotool", "search", "--all", "--pid", std::to_string (pid), "--onlyvisible", "--name", "^" + name + "$" }, &out);
    return trimmed (out.substr (0, out.find ('\n')));
}

// Each test runs the program on an X server of its own: on the shared display other tests' windows
// take the focus and lie over the program's.
struct OwnDisplay
{
    plektra::test::OwnXServer server;
    OwnDisplay() { server.start(); }
    ~OwnDisplay() { server.finish(); }
};

// The program's window once its id has stayed the same for two seconds: while the program starts,
// its window can be made again (a new id) when the main pane settles its size and decorations, and
// on a machine busy with the rest of the suite that can come well after the first window shows.
std::string settledWindow (pid_t pid, const std::string& name)
{
    std::string last;
    int sameFor = 0;
    for (int i = 0; i < 90; ++i)
    {
        const auto w = findWindow (pid, name);
        sameFor = (! w.empty() && w == last) ? sameFor + 1 : 0;
        if (sameFor == 4)
            return w;
        last = w;
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
    }
    return last;
}

bool waitForWindow (pid_t pid, const std::string& name, bool visible, int tenths = 100)
{
    for (int i = 0; i < tenths; ++i)
    {
        if (findWindow (pid, name).empty() != visible)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return false;
}

struct Program
{
    pid_t pid = -1;
    explicit Program (const std::filesystem::path& home)
    {
        setenv ("PLEKTRA_HOME", home.c_str(), 1);
        setenv ("PLEKTRA_DEVICE_SOCKET", (home / "plekdrv.sock").c_str(), 1);
        char* argv[] = { const_cast<char*> (PLEKTRA_APP_PATH), const_cast<char*> ("--sound=null"), nullptr };
        if (posix_spawn (&pid, PLEKTRA_APP_PATH, nullptr, nullptr, argv, environ) != 0)
            pid = -1;
    }
    ~Program()
    {
        if (pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0)
        {
            kill (pid, SIGTERM);
            waitForExit();
        }
    }
    // A loaded machine takes its time to save and close; the program is killed only after the
    // shared deadline.
    int waitForExit()
    {
        int status = 0;
        if (plektra::test::waitUntil ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, 2 * plektra::test::waitSeconds))
        {
            pid = -1;
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        pid = -1;
        return -1;
    }
};

// Keys pressed through the X server once the window has the focus; whether it had it.
bool key (const std::string& window, const std::string& keys)
{
    return plektra::test::pressKeys (window, { keys });
}

// A key to the program's main window, looked up again for each key: the program can make the window
// anew while it settles, and a key sent to the old id meets BadWindow.
bool keyToMainWindow (pid_t pid, const std::string& keys)
{
    std::string window;
    plektra::test::waitUntil ([&] { return ! (window = findWindow (pid, "Plektra")).empty(); });
    return key (window, keys);
}

// Once the start-up log of this settings folder ends with a finished start: keys sent before then
// meet the splash screen or a window about to be replaced.
bool startFinished (const std::filesystem::path& home)
{
    const auto log = home / "config" / "ALDOR" / "Plektra" / "Startup.log";
    return plektra::test::waitUntil ([&] {
        std::ifstream in (log);
        const std::string text ((std::istreambuf_iterator<char> (in)), {});
        return text.find ("908D50B7-3439-4199-9E41-59FD1994B12D") != std::string::npos;
    }, 2 * plektra::test::waitSeconds);
}

// "x y w h" of a window as xwininfo reports it.
std::string placeOf (const std::string& window)
{
    // xwininfo with no id waits for a click on a window: a program that has gone has no place.
    if (window.empty())
        return {};
    std::string out;
    runProgram ({ "xwininfo", "-id", window }, &out);
    auto value = [&] (const std::string& label) {
        const auto at = out.find (label);
        return at == std::string::npos ? std::string ("?") : trimmed (out.substr (at + label.size(), out.find ('\n', at) - at - label.size()));
    };
    return value ("Absolute upper-left X:  ") + " " + value ("Absolute upper-left Y:  ") + " " + value ("Width: ") + " "
           + value ("Height: ");
}
} // namespace

TEST (PlektraShortcuts, KeysSentToTheMainWindowAct)
{
    OwnDisplay display;
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    const auto home = plektra::test::freshDir ("shortcuts");
    Program program (home);
    ASSERT_GT (program.pid, 0);
    ASSERT_TRUE (startFinished (home)) << "the program did not finish its start";
    ASSERT_FALSE (settledWindow (program.pid, "Plektra").empty());

    // Ctrl+M, Ctrl+P and E open the marker list, the pedal settings and the Sieve panel; again closes.
    for (auto [keys, name] : { std::pair { "ctrl+m", "PKSeqBasePane" }, { "ctrl+p", "PKPedalSettingsPane" }, { "e", "PKSieveEditBasePane" } })
    {
        SCOPED_TRACE (keys);
        // The pane's window can take the focus as it opens: each key gives the main window the focus
        // first. A key that changed nothing is pressed again.
        auto toggleTo = [&] (bool shown) {
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                if (keyToMainWindow (program.pid, keys) && waitForWindow (program.pid, name, shown, 100))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE (toggleTo (true));
        EXPECT_TRUE (toggleTo (false));
    }
    // Keys that leave nothing to see must at least keep the program running.
    for (auto* keys : { "space", "space", "ctrl+alt+shift+s", "comma", "period" })
        EXPECT_TRUE (keyToMainWindow (program.pid, keys)) << keys;
    EXPECT_EQ (waitpid (program.pid, nullptr, WNOHANG), 0);

    // A quit while a floating window that has just closed fades out: its picture, a window of its
    // own, goes with the program, which ends cleanly.
    ASSERT_TRUE (keyToMainWindow (program.pid, "ctrl+m") && waitForWindow (program.pid, "PKSeqBasePane", true));
    ASSERT_TRUE (keyToMainWindow (program.pid, "ctrl+m") && waitForWindow (program.pid, "PKSeqBasePane", false));
    ASSERT_TRUE (keyToMainWindow (program.pid, "ctrl+q"));
    // A loaded machine takes its time to save and close; the program is not killed before then.
    int status = 0;
    const bool ended = plektra::test::waitUntil ([&] { return waitpid (program.pid, &status, WNOHANG) == program.pid; },
                                                 2 * plektra::test::waitSeconds);
    ASSERT_TRUE (ended) << "the program did not end after Ctrl+Q";
    program.pid = -1;
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
}

// A window manager that frames windows, as on a desktop, started before the program opens the
// display; it ends with the display.
struct FramingWindowManager
{
    std::unique_ptr<juce::ChildProcess> process = std::make_unique<juce::ChildProcess>();
    bool ready = false;
    FramingWindowManager()
    {
        if (! plektra::test::hasProgram ("openbox") || ! process->start (juce::StringArray { "openbox", "--sm-disable" }, 0))
            return;
        // openbox on a machine loaded twice over takes its time to claim the screen; a busy X server
        // may turn its connection away, and openbox then ends: it is started again.
        ready = plektra::test::waitUntil ([this] {
            if (! process->isRunning())
                process->start (juce::StringArray { "openbox", "--sm-disable" }, 0);
            std::string out;
            runProgram ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }, &out);
            return out.find ("window id") != std::string::npos;
        }, 2 * plektra::test::waitSeconds);
    }
    ~FramingWindowManager() { process->kill(); }
};

// The window's place once it has stayed the same for a second (the window manager places it after
// it shows, the program may put it back once it knows the frame).
std::string settledPlace (const std::string& window)
{
    std::string last;
    int same = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (same < 4 && std::chrono::steady_clock::now() < deadline)
    {
        const auto now = placeOf (window);
        same = now == last ? same + 1 : 0;
        last = now;
        std::this_thread::sleep_for (std::chrono::milliseconds (250));
    }
    return last;
}

TEST (PlektraShortcuts, TheWindowKeepsItsPlaceAcrossARestart)
{
    OwnDisplay display;
    ASSERT_TRUE (plektra::test::hasProgram ("openbox")) << "scripts/deps.sh installs openbox";
    FramingWindowManager windowManager;
    ASSERT_TRUE (windowManager.ready) << "openbox did not start";
    const auto home = plektra::test::freshDir ("window_place");
    std::string moved;
    {
        Program program (home);
        ASSERT_TRUE (waitForWindow (program.pid, "Plektra", true, 300));
        const auto main = settledWindow (program.pid, "Plektra");
        ASSERT_FALSE (main.empty()) << "the program's window did not settle";
        settledPlace (main);
        // Moved as a user moves it: the window manager moves the frame, the content follows.
        runProgram ({ "xdotool", "windowmove", "--sync", main, "37", "41" });
        runProgram ({ "xdotool", "windowsize", "--sync", main, "978", "640" });
        moved = settledPlace (main);
        EXPECT_TRUE (key (main, "ctrl+q")) << "the window never had the focus";
        EXPECT_EQ (program.waitForExit(), 0);
    }
    // The place comes back at each start, the content where it was, not shifted by the frame.
    for (int restart = 1; restart <= 2; ++restart)
    {
        SCOPED_TRACE (restart);
        Program program (home);
        ASSERT_TRUE (waitForWindow (program.pid, "Plektra", true, 300));
        const auto main = settledWindow (program.pid, "Plektra");
        ASSERT_FALSE (main.empty()) << "the program's window did not settle";
        EXPECT_EQ (settledPlace (main), moved);
        EXPECT_TRUE (key (main, "ctrl+q")) << "the window never had the focus";
        EXPECT_EQ (program.waitForExit(), 0);
    }
    // A place on a display that is gone opens on screen.
    const auto prefs = home / "config" / "ALDOR" / "Plektra" / "Preferences.xml";
    ASSERT_TRUE (std::filesystem::exists (prefs));
    {
        std::string text;
        {
            std::ifstream in (prefs);
            text.assign (std::istreambuf_iterator<char> (in), {});
        }
        const auto at = text.find ("PosAndSize=\"");
        ASSERT_NE (at, std::string::npos);
        const auto end = text.find ('"', at + 12);
        text.replace (at + 12, end - at - 12, "6000 5000 978 640");
        std::ofstream (prefs) << text;
        Program program (home);
        ASSERT_TRUE (waitForWindow (program.pid, "Plektra", true, 300));
        const auto place = placeOf (settledWindow (program.pid, "Plektra"));
        ASSERT_FALSE (place.empty()) << "the program's window did not settle";
        const int x = std::stoi (place.substr (0, place.find (' ')));
        EXPECT_GE (x, 0);
        EXPECT_LT (x, 1280);
    }
}
