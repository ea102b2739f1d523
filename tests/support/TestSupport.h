#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Small helpers for tests: paths of the tree, a private scratch folder, running an oracle program.
namespace plektra::test
{
// The process's private PLEKTRA_HOME, made fresh by the test main and removed at exit.
std::filesystem::path home();

// A new empty folder inside home().
std::filesystem::path freshDir (const std::string& stem);

// A new empty folder that every user may pass through and write in, for a socket that a test's other
// user is to reach or serve (home() is private): in the run's temporary folder when every folder above
// it lets others pass, else in the system's. The caller removes it.
std::filesystem::path sharedFolder (const std::string& stem);

// What the test run's outside-host guard refused to the test process `pid` and the programs it
// started, one line a try; empty when nothing was refused or no guard is loaded.
std::string outsideHostsTried (int pid);

std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

// Runs a program (looked up in PATH) with arguments, no shell; returns its exit status and
// captures standard output.
int runProgram (const std::vector<std::string>& argv, std::string* output = nullptr, const std::string& input = {});

// Runs an X tool's input command (xdotool's key, type, click, mousemove...), again while it fails,
// for a few seconds: a busy X server turns a new connection away now and then, and the key or
// click would otherwise go missing without a word. Its last exit status.
int runXInput (const std::vector<std::string>& argv);

// Keys through the X server, to a window seen to have the input focus (xdotool and xwininfo).
// Windows are named as xdotool names them: decimal ids, or hexadecimal with 0x.

// The window that has X's input focus, as xdotool gives it; empty when the display did not say.
std::string focusedWindow();

// Whether `window` or a window inside it has X's input focus.
bool hasFocus (const std::string& window);

// The visible window of process `pid` that has X's input focus or holds the window that has it (a
// box, a menu, a text field's own window); empty when none of them has it.
std::string windowWithFocus (int pid);

struct KeyPressing
{
    int seconds = 10;                // how long the focus may take, times PLEKTRA_TEST_WAIT_SCALE
    int delayMs = -1;                // between keys (xdotool's --delay); its own default when negative
    std::function<void()> between;   // run while waiting (a turn of the message loop); else a short sleep
};

// Gives `window` X's input focus unless it or a window inside it has it, asking again each second
// (the program or a window coming up can take it back), and waits until X says so; whether it did.
bool focusWindow (const std::string& window, const KeyPressing& how = {});

// Presses `keys` (xdotool's names: "ctrl+q", "Return") through the X server once `window` or a window
// inside it has the input focus (see focusWindow); whether the focus was seen. Keys are pressed only
// then, and never sent to a window alone (xdotool's --window): xdotool presses through the server
// only while the window has the focus and sends the rest to the window alone, and a key that moves
// the focus between its press and its release (Return closing a box) stayed held down and repeated.
bool pressKeys (const std::string& window, const std::vector<std::string>& keys, const KeyPressing& how = {});

// Presses `keys` through the X server once one of process `pid`'s windows has the focus, whichever it
// is (a menu that takes its keys through the window it opened from); whether one had it. The focus
// is given to none of them.
bool pressKeysInFocus (int pid, const std::vector<std::string>& keys, const KeyPressing& how = {});

bool hasProgram (const std::string& name);

// The name of a locale whose decimal separator is a comma, for setlocale or newlocale with
// LC_NUMERIC. Machines rarely have one compiled, so it is built once per process into home() with
// localedef (its character maps come with the "locales" package) and found through LOCPATH. Empty
// when it cannot be built.
std::string commaDecimalLocale();

// The shared wait of every test that waits for what another thread, process, X server or window
// manager does: polls `condition` until it holds (true) or the deadline passes (false). Between polls
// it runs `between` (for instance a turn of the message loop that must answer), else sleeps a
// millisecond. The deadline is generous because a loaded machine needs it; the variable
// PLEKTRA_TEST_WAIT_SCALE (a factor, default 1) stretches every deadline for slower machines still.
// A wait whose condition holds returns as soon as it does, so a long deadline costs nothing.
constexpr int waitSeconds = 30;
bool waitUntil (const std::function<bool()>& condition, int seconds = waitSeconds, const std::function<void()>& between = {});

// `seconds` times PLEKTRA_TEST_WAIT_SCALE, in milliseconds: for deadlines handed to other APIs.
int scaledWaitMs (double seconds);

// Where X shows `window` (as xwininfo names it): its top left on the screen and its size, without a
// window manager's frame, and whether it is on the screen (mapped, and its parents too). Nothing
// when xwininfo did not say (a window gone, a busy display).
struct WindowArea
{
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};
std::optional<WindowArea> windowArea (const std::string& window);

// A framing window manager (openbox) on DISPLAY while the object lives, started before the program
// under test opens its display, as on a desktop (the toolkit looks its atoms up once). It is ready
// once it has claimed the screen, within the shared deadline; one that a busy X server turned away,
// and that ended, is started again meanwhile. Needs openbox and xprop.
class RunningWindowManager
{
public:
    RunningWindowManager();
    ~RunningWindowManager();
    RunningWindowManager (const RunningWindowManager&) = delete;
    RunningWindowManager& operator= (const RunningWindowManager&) = delete;

    bool isReady() const noexcept { return ready; }

    // waitUntil, waking the window manager every fifth of a second meanwhile (a property of the
    // root window changes): on a busy machine openbox now and then leaves a request it was sent (a
    // window's map request) unhandled until its connection receives something more, for as long as
    // nothing else happens on the screen.
    bool waitUntil (const std::function<bool()>& condition, int seconds = waitSeconds, const std::function<void()>& between = {}) const;

private:
    int pid = -1;
    bool ready = false;
};

// Empty when an X server answers on DISPLAY, else what is wrong ("needs an X display: ...").
std::string displayProblem();

// For tests that draw, open windows or use the clipboard: a failure that says the test needs an X
// display when none answers, instead of the crash the toolkit meets without one. The GUI test
// executables (those built with the GUI JUCE modules) check it once for all their tests through the
// test main; a test that needs it elsewhere writes ASSERT_TRUE (plektra::test::requireDisplay()).
::testing::AssertionResult requireDisplay();
} // namespace plektra::test
