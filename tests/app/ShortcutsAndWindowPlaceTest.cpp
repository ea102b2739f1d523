// The running program driven as a user would: keys pressed with xdotool in its main window, its place
// read with xwininfo.
#include "tests/common/gui/OwnXServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using plektra::test::runProgram;

// The start-up log's last line of a finished start.
constexpr const char* finishedStart = "908D50B7-3439-4199-9E41-59FD1994B12D";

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

bool waitForWindow (pid_t pid, const std::string& name, bool visible)
{
    return plektra::test::waitUntil ([&] { return findWindow (pid, name).empty() != visible; });
}

// How many starts the start-up log of this settings folder tells as finished: keys sent before the
// start has finished meet the splash screen or a window about to be made again.
int startsFinished (const std::filesystem::path& home)
{
    std::ifstream in (home / "config" / "ALDOR" / "Plektra" / "Startup.log");
    const std::string text ((std::istreambuf_iterator<char> (in)), {});
    int count = 0;
    for (auto at = text.find (finishedStart); at != std::string::npos; at = text.find (finishedStart, at + 1))
        ++count;
    return count;
}

struct Program
{
    pid_t pid = -1;
    std::filesystem::path home;
    int startsBefore = 0;
    explicit Program (const std::filesystem::path& folder) : home (folder), startsBefore (startsFinished (folder))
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
    // Whether this start has finished, within the shared deadline a loaded machine needs.
    bool started() const
    {
        return plektra::test::waitUntil ([this] { return startsFinished (home) > startsBefore; }, 2 * plektra::test::waitSeconds);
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
} // namespace

TEST (PlektraShortcuts, KeysSentToTheMainWindowAct)
{
    OwnDisplay display;
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    const auto home = plektra::test::freshDir ("shortcuts");
    Program program (home);
    ASSERT_GT (program.pid, 0);
    ASSERT_TRUE (program.started()) << "the program did not finish its start";
    ASSERT_TRUE (waitForWindow (program.pid, "Plektra", true));

    // Ctrl+M, Ctrl+P and E open the marker list, the pedal settings and the Sieve panel; again closes.
    for (auto [keys, name] : { std::pair { "ctrl+m", "PKSeqBasePane" }, { "ctrl+p", "PKPedalSettingsPane" }, { "e", "PKSieveEditBasePane" } })
    {
        SCOPED_TRACE (keys);
        // The pane's window can take the focus as it opens: each key gives the main window the focus
        // first. A key that changed nothing is pressed again.
        auto toggleTo = [&] (bool shown) {
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                if (keyToMainWindow (program.pid, keys) && waitForWindow (program.pid, name, shown))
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

namespace
{
// The frame openbox draws around `window`: its left, right, top and bottom widths, as the window
// manager tells them (_NET_FRAME_EXTENTS); nothing before it has told them.
std::optional<std::array<int, 4>> frameOf (const std::string& window)
{
    std::string out;
    if (window.empty() || runProgram ({ "xprop", "-id", window, "_NET_FRAME_EXTENTS" }, &out) != 0)
        return std::nullopt;
    std::array<int, 4> sides {};
    if (std::sscanf (out.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &sides[0], &sides[1], &sides[2], &sides[3]) != 4)
        return std::nullopt;
    return sides;
}

bool samePlace (const plektra::test::WindowArea& a, const plektra::test::WindowArea& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string describe (const std::optional<plektra::test::WindowArea>& a)
{
    if (! a)
        return "nowhere";
    return std::to_string (a->x) + " " + std::to_string (a->y) + " " + std::to_string (a->width) + " " + std::to_string (a->height)
           + (a->viewable ? "" : " (not on the screen)");
}
} // namespace

TEST (PlektraShortcuts, TheWindowKeepsItsPlaceAcrossARestart)
{
    OwnDisplay display;
    ASSERT_TRUE (plektra::test::hasProgram ("openbox")) << "scripts/deps.sh installs openbox";
    plektra::test::RunningWindowManager windowManager;
    ASSERT_TRUE (windowManager.isReady()) << "openbox did not claim the screen";
    const auto home = plektra::test::freshDir ("window_place");

    // The main window once it shows framed where `shows` wants it; its last reading in `seen`.
    std::optional<plektra::test::WindowArea> seen;
    auto mainWindowShown = [&] (const Program& program, const std::function<bool (const plektra::test::WindowArea&)>& shows) {
        std::string main;
        const bool ok = windowManager.waitUntil ([&] {
            main = findWindow (program.pid, "Plektra");
            seen = main.empty() ? std::nullopt : plektra::test::windowArea (main);
            return seen && seen->viewable && frameOf (main) && shows (*seen);
        });
        return ok ? main : std::string();
    };

    plektra::test::WindowArea moved;
    {
        Program program (home);
        ASSERT_TRUE (program.started()) << "the program did not finish its start";
        // A first start leaves the place to openbox. While the program has not yet heard openbox
        // tell the frame, it puts the window back after any move (openbox's own, for the frame): the
        // move comes once the program has answered a key pressed after that, as a user's does. The
        // marker list its Ctrl+M shows comes on a tick of the program's after the frame's notices.
        const auto main = mainWindowShown (program, [] (const auto&) { return true; });
        ASSERT_FALSE (main.empty()) << "the first start's window stands at " << describe (seen);
        ASSERT_TRUE (key (main, "ctrl+m") && waitForWindow (program.pid, "PKSeqBasePane", true)) << "Ctrl+M showed no marker list";
        ASSERT_TRUE (key (main, "ctrl+m") && waitForWindow (program.pid, "PKSeqBasePane", false)) << "Ctrl+M left the marker list up";
        // Moved as a user moves it: the window manager moves the frame, the content follows.
        const auto frame = *frameOf (main);
        // The program keeps its window, frame included, 978 wide: it fits the content to that as it
        // hears of the move. The resize waits for that answer, which would otherwise come after the
        // resize and put the old height back.
        const juce::Point<int> content (37 + frame[0], 41 + frame[2]);
        runProgram ({ "xdotool", "windowmove", "--sync", main, "37", "41" });
        ASSERT_FALSE (mainWindowShown (program, [&] (const auto& at) {
                          return at.x == content.x && at.y == content.y && at.width + frame[0] + frame[1] == 978;
                      }).empty())
            << "moved to 37 41, its content stands at " << describe (seen) << ", not at " << content.toString();
        runProgram ({ "xdotool", "windowsize", "--sync", main, "978", "640" });
        ASSERT_FALSE (mainWindowShown (program, [&] (const auto& at) { return at.x == content.x && at.y == content.y && at.height == 640; }).empty())
            << "made 640 high, its content stands at " << describe (seen);
        moved = *seen;
        EXPECT_TRUE (key (main, "ctrl+q")) << "the window never had the focus";
        EXPECT_EQ (program.waitForExit(), 0);
    }
    // The place comes back at each start, the content where it was, not shifted by the frame.
    for (int restart = 1; restart <= 2; ++restart)
    {
        SCOPED_TRACE (restart);
        Program program (home);
        ASSERT_TRUE (program.started()) << "the program did not finish its start";
        const auto main = mainWindowShown (program, [&] (const auto& at) { return samePlace (at, moved); });
        EXPECT_FALSE (main.empty()) << "the content stands at " << describe (seen) << ", not at " << describe (moved);
        EXPECT_TRUE (key (main.empty() ? findWindow (program.pid, "Plektra") : main, "ctrl+q")) << "the window never had the focus";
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
        ASSERT_TRUE (program.started()) << "the program did not finish its start";
        EXPECT_FALSE (mainWindowShown (program, [] (const auto& at) { return at.x >= 0 && at.x < 1280 && at.y >= 0 && at.y < 1024; }).empty())
            << "the window stands at " << describe (seen);
    }
}
