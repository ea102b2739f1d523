/*
 * Gives tests their folders, runs outside programs, drives windows and keys on an X display, and
 * waits for what other processes do. Commands that are run to their end go through runProgram and
 * spawnAndWait, while a window manager is started apart because it has to keep running. The focus
 * helpers build on one another: the focused window's chain of parents is read and compared with
 * the wanted window, and only then are keys pressed. Waits for focus and for the window manager
 * share waitUntil and its scaled deadline. Children receive the current environment, so a variable
 * set in this process reaches the programs started after it.
 */
#include "tests/support/TestSupport.h"
#include "tests/support/TakeAlong.h"

#include <chrono>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plektra::test
{
std::filesystem::path home()
{
    const char* h = std::getenv ("PLEKTRA_HOME");
    return h != nullptr ? std::filesystem::path (h) : std::filesystem::temp_directory_path();
}

std::filesystem::path freshDir (const std::string& stem)
{
    // One count serves all stems, so asking for "a", "b" and "a" gives a-1, b-2 and a-3, and a
    // stem can be reused within a process.
    static int counter = 0;
    auto dir = home() / (stem + "-" + std::to_string (++counter));
    // The count starts again in each process, so a home that outlives one may still hold a folder
    // of this name; it is removed first so that the result is empty.
    std::filesystem::remove_all (dir);
    std::filesystem::create_directories (dir);
    return dir;
}

std::filesystem::path sharedFolder (const std::string& stem)
{
    auto base = std::filesystem::temp_directory_path();
    // Goes from the temporary folder up to, but not including, the root: for /home/u/tmp it looks
    // at /home/u/tmp, /home/u and /home.
    for (auto p = base; ! p.empty() && p != p.root_path(); p = p.parent_path())
    {
        std::error_code ec;
        const auto perms = std::filesystem::status (p, ec).permissions();
        // The execute right on a folder is the right to pass through it. One folder without it
        // shuts the other user out of everything below, and a folder whose status cannot be read
        // counts as closed.
        if (ec || (perms & std::filesystem::perms::others_exec) == std::filesystem::perms::none)
        {
            base = "/tmp";
            break;
        }
    }
    // The process id keeps test processes running side by side apart. Within one process the same
    // stem names the same folder, so a second call empties what the first one gave.
    const auto dir = base / (stem + "-" + std::to_string (::getpid()));
    std::filesystem::remove_all (dir);
    std::filesystem::create_directories (dir);
    // Set after creation because the umask cuts down the rights a new folder gets.
    std::filesystem::permissions (dir, std::filesystem::perms::all);
    return dir;
}

std::string outsideHostsTried (int pid)
{
    const char* log = std::getenv ("PLEKTRA_TEST_OUTSIDE_LOG");
    if (log == nullptr || *log == '\0')
        return {};
    // The log's name is a prefix; each test process has its own file, so prefix "/t/log" and pid
    // 42 read /t/log-42.
    std::ifstream in (std::string (log) + "-" + std::to_string (pid));
    std::ostringstream lines;
    lines << in.rdbuf();
    // A file that is not there leaves `in` failed from its opening. An empty one marks only
    // `lines` as failed, and its text is empty too.
    return in ? lines.str() : std::string {};
}

std::filesystem::path sourceDir()
{
    const char* s = std::getenv ("PLEKTRA_SOURCE_DIR");
    return s != nullptr ? std::filesystem::path (s) : std::filesystem::path (PLEKTRA_SOURCE_DIR_DEFAULT);
}

std::filesystem::path binaryDir()
{
    const char* s = std::getenv ("PLEKTRA_BINARY_DIR");
    return s != nullptr ? std::filesystem::path (s) : std::filesystem::path (PLEKTRA_BINARY_DIR_DEFAULT);
}

namespace
{
// The system's own libraries, which every user may load.
bool systemLibrary (const std::string& path)
{
    // rfind from position 0 tests for a prefix. "/lib" has no slash after it so that /lib64
    // matches as well.
    return path.rfind ("/usr/", 0) == 0 || path.rfind ("/lib", 0) == 0;
}

bool copyInto (const std::filesystem::path& file, const std::filesystem::path& folder)
{
    std::error_code e;
    const auto to = folder / file.filename();
    // Overwriting lets a library be copied twice without an error, as happens when both ldd and
    // LD_PRELOAD name it.
    std::filesystem::copy_file (file, to, std::filesystem::copy_options::overwrite_existing, e);
    if (! e)
        std::filesystem::permissions (to, std::filesystem::perms::owner_all | std::filesystem::perms::group_read
                                              | std::filesystem::perms::group_exec | std::filesystem::perms::others_read
                                              | std::filesystem::perms::others_exec, e);
    return ! e;
}
} // namespace

// The program's path is filled in last, so an early return leaves it empty even when some of the
// environment is already there. Callers have to look at `program` before using the rest.
TakenAlong takeAlong (const std::filesystem::path& program, const std::filesystem::path& folder)
{
    TakenAlong taken;
    std::string listed;
    // ldd is asked about the program in its own place, not about the copy: library paths given
    // relative to the program would no longer lead to the build tree from `folder`.
    if (! copyInto (program, folder) || runProgram ({ "ldd", program.string() }, &listed) != 0)
        return taken;
    // "libHarve.so => /home/.../build/default/device/setup/libHarve.so (0x...)"
    std::istringstream lines (listed);
    for (std::string line; std::getline (lines, line);)
    {
        const auto arrow = line.find ("=> /");
        if (arrow == std::string::npos)
            continue;
        // Takes the text between "=> " and " (". In "libA.so => /b/libA.so (0x1)" the arrow is at
        // 8 and " (" at 21, so 10 characters from 11 on give /b/libA.so. Lines without a resolved
        // absolute path were skipped above.
        const auto path = line.substr (arrow + 3, line.find (" (", arrow) - arrow - 3);
        if (! systemLibrary (path) && ! copyInto (path, folder))
            return taken;
    }
    taken.environment.push_back ("LD_LIBRARY_PATH=" + folder.string());
    if (const char* preload = std::getenv ("LD_PRELOAD"); preload != nullptr)
    {
        std::istringstream entries (preload);
        for (std::string entry; std::getline (entries, entry, ':');)
        {
            if (entry.empty())
                continue;
            // A system library keeps its path, while any other entry is copied and renamed to the
            // copy, since its old path may be closed to the other user. The order of the entries
            // is kept.
            if (! systemLibrary (entry))
            {
                if (! copyInto (entry, folder))
                    return taken;
                entry = (folder / std::filesystem::path (entry).filename()).string();
            }
            taken.preload += (taken.preload.empty() ? "" : ":") + entry;
        }
        if (! taken.preload.empty())
            taken.environment.push_back ("LD_PRELOAD=" + taken.preload);
    }
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "PLEKTRA_TEST_", 13) == 0)
            taken.environment.push_back (*e);
    taken.program = folder / program.filename();
    return taken;
}

namespace
{
// Gives the exit status, or -1 when the program could not be started or was ended by a signal.
// Standard error is not captured and goes where the test's own goes.
int spawnAndWait (const std::vector<std::string>& argv, std::string* output, const std::string& input)
{
    int outPipe[2], inPipe[2];
    // Close-on-exec keeps the pipes' original ends out of the child; the copies made on 0 and 1 do
    // not carry the flag. Otherwise the child would hold the writing end of its own input and not
    // see that input end.
    if (pipe2 (outPipe, O_CLOEXEC) != 0 || pipe2 (inPipe, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init (&fa);
    posix_spawn_file_actions_adddup2 (&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2 (&fa, inPipe[0], 0);
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp (&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy (&fa);
    // The parent has to give up its writing end before reading: read reports the end of the output
    // only when no process holds that end any more.
    close (outPipe[1]);
    close (inPipe[0]);
    if (rc != 0)
    {
        close (outPipe[0]);
        close (inPipe[1]);
        return -1;
    }
    if (! input.empty())
    {
        size_t done = 0;
        while (done < input.size())
        {
            auto n = write (inPipe[1], input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t> (n);
        }
    }
    // Closed even when there was no input, so that a program reading standard input to its end
    // gets there.
    close (inPipe[1]);
    std::string out;
    char buf[65536];
    for (;;)
    {
        auto n = read (outPipe[0], buf, sizeof buf);
        if (n <= 0)
            break;
        out.append (buf, static_cast<size_t> (n));
    }
    close (outPipe[0]);
    int status = 0;
    // Collects the ended child, which would otherwise stay behind as a zombie, and its status. The
    // output is handed over whatever that status is.
    waitpid (pid, &status, 0);
    if (output != nullptr)
        *output = std::move (out);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

bool isNumber (const std::string& s)
{
    // Takes "12" and "-12"; "", "-" and "12px" are refused, so a word without digits does not
    // reach std::stoi.
    const auto digits = s.find_first_not_of ('-');
    return digits != std::string::npos && s.find_first_not_of ("0123456789", digits) == std::string::npos;
}

bool isSyncMove (const std::vector<std::string>& argv, size_t i)
{
    // The length is tested first, which keeps the later indexes inside the list. Only this exact
    // run of four words counts; a move written with other options passes through unchanged.
    return i + 3 < argv.size() && argv[i] == "mousemove" && argv[i + 1] == "--sync" && isNumber (argv[i + 2]) && isNumber (argv[i + 3]);
}

// Where the pointer is, as xdotool prints it ({ "", "" } when the display did not say).
std::pair<std::string, std::string> pointerLocation()
{
    std::string where;
    spawnAndWait ({ "xdotool", "getmouselocation", "--shell" }, &where, {});
    std::istringstream lines (where);
    std::string line, x, y;
    while (std::getline (lines, line))
    {
        if (line.rfind ("X=", 0) == 0)
            x = line.substr (2);
        else if (line.rfind ("Y=", 0) == 0)
            y = line.substr (2);
    }
    return { x, y };
}

// xdotool's arguments with a move to where the pointer already is made a real one, by way of the
// point beside it: xdotool's --sync waits for a motion that never comes, 15 s, and a click that no
// motion came before was lost on a window that had just come up under the pointer.
std::vector<std::string> withRealMoves (const std::vector<std::string>& argv)
{
    std::vector<std::string> out;
    std::optional<std::pair<std::string, std::string>> at; // asked for at the first move only
    for (size_t i = 0; i < argv.size(); ++i)
    {
        if (isSyncMove (argv, i))
        {
            if (! at)
                at = pointerLocation();
            const std::pair<std::string, std::string> target { argv[i + 2], argv[i + 3] };
            if (target == *at)
            {
                // With the pointer at 100,50, "mousemove --sync 100 50 click 1" becomes "mousemove
                // --sync 99 50 mousemove --sync 100 50 click 1". At x = 0 the step goes right to
                // 1, as there is nothing to the left.
                const int x = std::stoi (target.first);
                out.insert (out.end(), { "mousemove", "--sync", std::to_string (x > 0 ? x - 1 : x + 1), target.second });
            }
            // Remembers where this move will leave the pointer, so a second move to the same point
            // in one command is recognised without asking the display again.
            at = target;
        }
        out.push_back (argv[i]);
    }
    return out;
}

// The keys of an xdotool key command given --window; none for any other command. xdotool decides
// per key event: while the window has the input focus it presses and releases through the server,
// otherwise it sends the event to the window alone. A key that moves the focus (Return closing a
// box) is pressed through the server and released to the window, and the server holds it down and
// repeats it until something releases it.
std::vector<std::string> keysSentToAWindow (const std::vector<std::string>& argv)
{
    // The options between "key" and the first key name are stepped over: "key --window 42 --delay
    // 10 Return" leaves just "Return".
    auto i = std::find (argv.begin(), argv.end(), "key");
    if (i == argv.end())
        return {};
    bool window = false;
    for (++i; i != argv.end() && i->rfind ("--", 0) == 0;)
    {
        window = window || *i == "--window";
        const bool valued = *i == "--window" || *i == "--delay" || *i == "--repeat" || *i == "--repeat-delay";
        // An option with a value takes up two words. When it is the last word the step is one, so
        // that the iterator does not run past the end.
        i += valued && i + 1 != argv.end() ? 2 : 1;
    }
    return window ? std::vector<std::string> (i, argv.end()) : std::vector<std::string> {};
}
} // namespace

int runProgram (const std::vector<std::string>& argv, std::string* output, const std::string& input)
{
    if (argv.empty() || argv[0] != "xdotool")
        return spawnAndWait (argv, output, input);
    // This status is the one returned; the release of the keys below does not change it.
    const int status = spawnAndWait (withRealMoves (argv), output, input);
    // Keys sent to a window are released through the server afterwards (a release of a key that is
    // not down changes nothing).
    auto held = keysSentToAWindow (argv);
    if (! held.empty())
    {
        held.insert (held.begin(), { "xdotool", "keyup" });
        spawnAndWait (held, nullptr, {});
    }
    return status;
}

int runXInput (const std::vector<std::string>& argv)
{
    // These five seconds are not stretched by PLEKTRA_TEST_WAIT_SCALE. The clock is looked at
    // after a try, so the command runs at least once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    for (;;)
    {
        const int status = runProgram (argv);
        if (status == 0 || std::chrono::steady_clock::now() > deadline)
            return status;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

namespace
{
// What an X tool prints, its last line break taken off; empty when it failed.
std::string xOutput (const std::vector<std::string>& argv)
{
    std::string out;
    // What a failing tool printed is dropped, so callers can take empty text as no answer.
    if (runProgram (argv, &out) != 0)
        return {};
    while (! out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// A window id as a number (decimal, or hexadecimal with 0x); 0 for none.
unsigned long windowNumber (const std::string& window)
{
    try
    {
        // Base 0 reads both spellings, so xwininfo's 0x10 and xdotool's 16 compare equal. Text
        // that is no number, or one too large, throws and ends as 0.
        return window.empty() ? 0 : std::stoul (window, nullptr, 0);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

// The focused window and the windows it lies in, innermost first, up to the root; empty when no
// window has the focus (None and PointerRoot are none).
std::vector<unsigned long> focusChain()
{
    std::vector<unsigned long> chain;
    auto at = windowNumber (focusedWindow());
    // Ids 0 and 1 are None and PointerRoot. The root window's parent reads as 0, which ends the
    // walk there; the depth limit ends it in any other case.
    for (int depth = 0; at > 1 && depth < 16; ++depth) // deeper than any program's windows nest
    {
        chain.push_back (at);
        const auto info = xOutput ({ "xwininfo", "-children", "-id", std::to_string (at) });
        const std::string label = "Parent window id:";
        const auto found = info.find (label);
        if (found == std::string::npos)
            break;
        std::istringstream rest (info.substr (found + label.size()));
        std::string parent;
        rest >> parent;
        at = windowNumber (parent);
    }
    return chain;
}

bool waitForFocus (const std::function<bool()>& focused, const KeyPressing& how)
{
    // The default pause is longer than waitUntil's own millisecond because each look at the focus
    // starts several programs.
    const auto pause = how.between ? how.between : [] { std::this_thread::sleep_for (std::chrono::milliseconds (50)); };
    return waitUntil (focused, how.seconds, pause);
}

void pressThroughTheServer (const std::vector<std::string>& keys, const KeyPressing& how)
{
    // Without --window the keys go through the server to whatever has the focus, so callers must
    // have seen the focus first. runProgram's release afterwards does not apply to such a command.
    std::vector<std::string> argv { "xdotool", "key", "--clearmodifiers" };
    if (how.delayMs >= 0)
        argv.insert (argv.end(), { "--delay", std::to_string (how.delayMs) });
    argv.insert (argv.end(), keys.begin(), keys.end());
    runXInput (argv);
}
} // namespace

std::string focusedWindow()
{
    // With -f xdotool names the very window that has the focus, even one inside a top-level
    // window, which is where focusChain has to start.
    return xOutput ({ "xdotool", "getwindowfocus", "-f" });
}

bool hasFocus (const std::string& window)
{
    const auto wanted = windowNumber (window);
    const auto chain = focusChain();
    // An id that cannot be read is 0 and matches nothing.
    return wanted != 0 && std::find (chain.begin(), chain.end(), wanted) != chain.end();
}

std::string windowWithFocus (int pid)
{
    const auto chain = focusChain();
    if (chain.empty())
        return {};
    const auto windows = xOutput ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string (pid), "--name", "" });
    std::istringstream ids (windows);
    // The id is compared as a number but returned as xdotool wrote it, so it can be passed
    // straight to another xdotool command. With several matches the first one listed wins.
    for (std::string id; ids >> id;)
        if (std::find (chain.begin(), chain.end(), windowNumber (id)) != chain.end())
            return id;
    return {};
}

bool focusWindow (const std::string& window, const KeyPressing& how)
{
    if (windowNumber (window) == 0)
        return false;
    std::optional<std::chrono::steady_clock::time_point> asked;
    bool gone = false;
    const bool focused = waitForFocus ([&] {
        if (hasFocus (window))
            return true;
        // `asked` is empty at first, so the first look that finds the focus elsewhere asks at
        // once; later requests are more than a second apart, however often the condition is
        // polled.
        if (! asked || std::chrono::steady_clock::now() - *asked > std::chrono::seconds (1))
        {
            // A window that has gone (a box closing as it was found) never takes the focus: asking
            // again until the deadline only held the test up.
            if (xOutput ({ "xwininfo", "-id", window }).empty())
            {
                gone = true;
                // True only ends the waiting here; `gone` turns the result into false below.
                return true;
            }
            runXInput ({ "xdotool", "windowfocus", window });
            asked = std::chrono::steady_clock::now();
        }
        return false;
    }, how);
    return focused && ! gone;
}

bool pressKeys (const std::string& window, const std::vector<std::string>& keys, const KeyPressing& how)
{
    if (! focusWindow (window, how))
        return false;
    // The result speaks of the focus alone: the exit status of the key command is not passed on.
    pressThroughTheServer (keys, how);
    return true;
}

bool pressKeysInFocus (int pid, const std::vector<std::string>& keys, const KeyPressing& how)
{
    if (! waitForFocus ([pid] { return ! windowWithFocus (pid).empty(); }, how))
        return false;
    pressThroughTheServer (keys, how);
    return true;
}

bool hasProgram (const std::string& name)
{
    const char* path = std::getenv ("PATH");
    if (path == nullptr)
        return false;
    std::string p (path);
    size_t start = 0;
    // The comparison includes the size so that an empty last entry is tried too. "a:" gives "a"
    // and then "", and an empty entry means the current folder.
    while (start <= p.size())
    {
        auto end = p.find (':', start);
        if (end == std::string::npos)
            end = p.size();
        auto candidate = std::filesystem::path (p.substr (start, end - start)) / name;
        if (access (candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
int scaledWaitMs (double seconds)
{
    // A factor that is unset, not a number, zero or negative leaves 1. For 2.5 seconds and a
    // factor of 3 the result is 7500.
    double scale = 1.0;
    if (const char* s = std::getenv ("PLEKTRA_TEST_WAIT_SCALE"); s != nullptr && std::atof (s) > 0.0)
        scale = std::atof (s);
    return static_cast<int> (seconds * scale * 1000.0);
}

bool waitUntil (const std::function<bool()>& condition, int seconds, const std::function<void()>& between)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (scaledWaitMs (seconds));
    // The condition is tested before the clock, so it runs at least once, and one that came true
    // during the last pause still counts. A long `between` is not cut short by the deadline.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (between)
            between();
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

std::optional<WindowArea> windowArea (const std::string& window)
{
    std::string out;
    if (runProgram ({ "xwininfo", "-id", window }, &out) != 0)
        return std::nullopt;
    // Kept optional so that a line xwininfo did not print differs from a true 0, such as the
    // corner of a window at the screen's edge.
    std::optional<int> x, y, width, height;
    bool viewable = false;
    std::istringstream lines (out);
    for (std::string line; std::getline (lines, line);)
    {
        if (line.find ("Map State: IsViewable") != std::string::npos)
            viewable = true;
        const auto colon = line.find (':');
        if (colon == std::string::npos)
            continue;
        // "  Width: 640" is split into "Width" and "640". The whole name is compared below, so the
        // "Relative upper-left" lines are not mistaken for the absolute ones.
        const auto name = line.substr (line.find_first_not_of (' '), colon - line.find_first_not_of (' '));
        const auto value = line.substr (colon + 1);
        const auto number = value.find_first_not_of (' ') == std::string::npos ? std::string() : value.substr (value.find_first_not_of (' '));
        if (! isNumber (number))
            continue;
        if (name == "Absolute upper-left X")
            x = std::stoi (number);
        else if (name == "Absolute upper-left Y")
            y = std::stoi (number);
        else if (name == "Width")
            width = std::stoi (number);
        else if (name == "Height")
            height = std::stoi (number);
    }
    if (! x || ! y || ! width || ! height)
        return std::nullopt;
    return WindowArea { *x, *y, *width, *height, viewable };
}

namespace
{
// Returns without waiting, with -1 when the start failed. The caller owns the child and has to
// collect it with waitpid.
int startProgram (const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);
    pid_t pid = 0;
    return posix_spawnp (&pid, args[0], nullptr, nullptr, args.data(), environ) == 0 ? pid : -1;
}
} // namespace

RunningWindowManager::RunningWindowManager()
{
    // Without openbox `ready` stays false and `pid` stays -1, and the destructor has nothing to
    // end.
    if (! hasProgram ("openbox"))
        return;
    const std::vector<std::string> openbox { "openbox", "--sm-disable" };
    pid = startProgram (openbox);
    ready = waitUntil ([&] {
        // With WNOHANG waitpid gives 0 while openbox runs and its pid once it has ended, so this
        // both collects an ended one and replaces it. A start that failed is tried again at the
        // next poll.
        if (int status = 0; pid <= 0 || waitpid (pid, &status, WNOHANG) == pid)
            pid = startProgram (openbox);
        std::string out;
        runProgram ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }, &out);
        return out.find ("window id") != std::string::npos;
    }, 2 * waitSeconds, [] { std::this_thread::sleep_for (std::chrono::milliseconds (20)); });
}

bool RunningWindowManager::waitUntil (const std::function<bool()>& condition, int seconds, const std::function<void()>& between) const
{
    auto wake = std::chrono::steady_clock::now();
    int wakes = 0;
    // The full name is needed: inside the class a plain waitUntil would mean this method and call
    // itself.
    return plektra::test::waitUntil (condition, seconds, [&] {
        if (std::chrono::steady_clock::now() >= wake)
        {
            // The rising number gives the property a new value at each wake. The first wake comes
            // as soon as a poll finds the condition unmet.
            runProgram ({ "xprop", "-root", "-f", "_PLEKTRA_TEST_WAKE", "32c", "-set", "_PLEKTRA_TEST_WAKE", std::to_string (++wakes) });
            wake = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);
        }
        if (between)
            between();
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });
}

RunningWindowManager::~RunningWindowManager()
{
    // The guard matters beyond saving work: kill with -1 signals every process the user may
    // signal.
    if (pid <= 0)
        return;
    kill (pid, SIGTERM);
    int status = 0;
    // Waits for the end, so that no zombie is left and this window manager is gone before a test
    // starts the next one.
    waitpid (pid, &status, 0);
}

std::string displayProblem()
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        return "needs an X display: DISPLAY is not set (run it under xvfb-run -a -s \"-screen 0 1280x1024x24\", "
               "as scripts/test.sh does)";
    // A local display (":N" or "unix:N") is tried on its socket; a remote one is left to the toolkit.
    std::string name (display);
    if (name.rfind ("unix", 0) == 0)
        name = name.substr (4);
    if (name.empty() || name[0] != ':')
        return {};
    // Cuts off the colon and the screen: ":12.0" gives "12" and the socket path
    // /tmp/.X11-unix/X12.
    const auto number = name.substr (1, name.find ('.') == std::string::npos ? std::string::npos : name.find ('.') - 1);
    const std::string path = "/tmp/.X11-unix/X" + number;
    auto answers = [] (const std::string& address, bool abstract)
    {
        const int fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        // An abstract socket's name starts with a zero byte, which the cleared structure already
        // holds, so the text goes in from byte 1.
        const size_t offset = abstract ? 1 : 0;
        std::memcpy (a.sun_path + offset, address.data(), std::min (address.size(), sizeof a.sun_path - offset - 1));
        // Every byte counted is part of an abstract name, so none is added after it, while a path
        // includes its closing zero. For the 17 characters of /tmp/.X11-unix/X0 both come to 18
        // bytes after the family field.
        const auto length = static_cast<socklen_t> (offsetof (sockaddr_un, sun_path) + offset + address.size() + (abstract ? 0 : 1));
        const bool ok = connect (fd, reinterpret_cast<sockaddr*> (&a), length) == 0;
        close (fd);
        return ok;
    };
    // Either kind of socket is enough, since a server may listen on just one of them.
    if (answers (path, true) || answers (path, false))
        return {};
    return "needs an X display: no X server answers on DISPLAY=" + std::string (display);
}

::testing::AssertionResult requireDisplay()
{
    const auto problem = displayProblem();
    if (problem.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problem;
}

std::string commaDecimalLocale()
{
    // Built at the first call and kept, a failure included: an empty name is not tried again in
    // the same process.
    static const std::string name = []() -> std::string
    {
        // Only the numeric category is defined, in the ASCII character map: compiling a whole
        // national locale in UTF-8 takes seconds, this takes a tenth of one. localedef warns about
        // the categories left out and exits with 1; the numeric one is what tells.
        const auto folder = home() / "locales";
        std::filesystem::create_directories (folder);
        const auto source = folder / "comma.src";
        {
            // The inner block closes the file, and so writes it out, before localedef reads it.
            std::ofstream out (source);
            // U002C is the comma and U002E the full stop, so 1234567.5 is written 1.234.567,5 with
            // grouping in this locale.
            out << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n";
        }
        const std::string locale = "plektra_comma";
        runProgram ({ "localedef", "--quiet", "-c", "-i", source.string(), "-f", "ANSI_X3.4-1968", (folder / locale).string() });
        if (! std::filesystem::exists (folder / locale / "LC_NUMERIC"))
            return {};
        ::setenv ("LOCPATH", folder.c_str(), 1);
        return locale;
    }();
    return name;
}
} // namespace plektra::test
