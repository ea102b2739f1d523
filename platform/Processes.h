#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <vector>

// Starting, listing and ending programs, and the process-wide processor and priority settings.
// Programs are always started with an argument list, never through a shell, so no text that reaches
// an argument can become a command.
namespace plektra::platform::processes
{
struct StartResult
{
    bool started = false;
    int pid = -1;
    // Set when the caller waited and the program ended normally.
    std::optional<int> exitCode;
    // Set when the caller waited and a signal ended the program.
    std::optional<int> signal;
    std::string error;
};

enum class Wait
{
    no, // the program runs on; it is reaped in the background when it ends
    yes
};

// [any] Starts `program` (a path, or a bare name looked up in PATH) with `arguments` (argv[1..]).
// The child gets default signal handling, an empty signal mask and no descriptors beyond 0-2; it
// starts in `workingDirectory` when one is given.
// With Wait::no, `onEnd` (when given) is called on the reaping thread once the program has ended,
// with its exit code or the signal that ended it.
using EndHandler = std::function<void (std::optional<int> exitCode, std::optional<int> signal)>;
StartResult start (const std::string& program, const std::vector<std::string>& arguments, Wait wait,
                   const juce::File& workingDirectory = {}, EndHandler onEnd = {});

// The spawn attributes of a program this process starts: default handling for every signal and an
// empty signal mask, so that this process's handlers and ignored signals (the termination flag,
// SIGPIPE) never reach it; with ownSession also a session of its own, which the terminal's Ctrl+C
// for this process does not reach.
class SpawnAttributes
{
public:
    explicit SpawnAttributes (bool ownSession = false);
    ~SpawnAttributes();
    SpawnAttributes (const SpawnAttributes&) = delete;
    SpawnAttributes& operator= (const SpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const noexcept { return &attributes; }

private:
    posix_spawnattr_t attributes;
};

struct ProcessInfo
{
    int pid = 0;
    std::string name;     // /proc/<pid>/comm: the kernel's name, at most 15 bytes
    std::string argvName; // the last path element of argv[0]; empty for kernel threads
};

// [any] The processes visible in /proc, in pid order.
std::vector<ProcessInfo> list();

// [any] Whether a process holds `file` open: one of this user's (whose descriptors /proc shows us),
// this one included. A file that is gone is held by none.
bool isHeldOpen (const juce::File& file);

// [any] Whether `file` is a regular file of this user that no process holds open: what a run of
// ours that has ended left behind, rather than what a running one still writes.
bool isOwnIdleFile (const juce::File& file);

// True when `name` is exactly the process's argv[0] file name or its kernel name. Never a pattern,
// never a prefix: "sleep" does not match "sleepx", and a name longer than the kernel's 15 bytes is
// not matched against the cut-off kernel name.
bool matchesName (const ProcessInfo& process, const std::string& name);

struct EndResult
{
    int matched = 0;    // processes picked (this process never counts)
    int ended = 0;      // ended on SIGTERM
    int killed = 0;     // needed SIGKILL after the time-out
    int failed = 0;     // could not be signalled, or still there after SIGKILL
    std::vector<unsigned> users; // the owners of those ended or killed, each once, in order
};

// [any] Ends every process of the current user whose name matches `name` exactly: SIGTERM, then
// SIGKILL for those still running after `timeoutMs`. Waits for the processes to be gone (at most
// `timeoutMs` more after SIGKILL). An empty name matches nothing.
EndResult endByName (const std::string& name, int timeoutMs = 3000);

// [any] The program file a process runs, as /proc/<pid>/exe names it; nullopt for a kernel thread
// or a process this one may not look into. A file replaced or removed since the process started
// carries " (deleted)" after its path.
std::optional<std::string> programOf (int pid);

// True when the process runs the program file at `program` (an absolute path), also when that file
// has been replaced or removed since the process started.
bool runsProgram (int pid, const std::filesystem::path& program);

// [any] Ends every process, of any user this process may signal, that runs the program file at
// `program`, as endByName ends them. The name alone never decides: another program that merely
// shares or contains the name is left alone. A path that is not absolute matches nothing.
EndResult endByProgram (const std::filesystem::path& program, int timeoutMs = 3000);

// [any] Opens a web page in the user's browser through xdg-open. Only http and https addresses
// are passed on; anything else (file:, other schemes, text that xdg-open could take for an option)
// returns false without starting anything. True when xdg-open was started; `onEnd`, when given,
// is called as start() calls it once xdg-open has ended (an exit code other than 0 means that the
// desktop found no browser for the address).
bool openUrl (const juce::String& url, EndHandler onEnd = {});

// [any] Opens an existing folder in the user's file manager through xdg-open. True when xdg-open
// was started; `onEnd`, when given, is called as for openUrl (an exit code other than 0 means that
// the desktop found no file manager for the folder).
bool openFolder (const juce::File& folder, EndHandler onEnd = {});

// [any] The processors this process may run on (its affinity mask), at least 1.
int processorCount();

// [any] work (k) for every k below `count`: 0 on the calling thread, each other on a thread of its
// own (or on the calling thread when no thread can be had), all ended when it returns.
void sideBySide (size_t count, const std::function<void (size_t)>& work);

// [any] The affinity mask of the process: bit n is processor n (processors 0 to 63). nullopt when
// the system does not answer.
std::optional<std::uint64_t> getAffinityMask();

// [any] Applies `mask` to every thread of the process (Linux keeps affinity per thread; threads
// started later inherit it from their creator). False when the mask is empty or the system refuses
// it for any thread.
bool setAffinityMask (std::uint64_t mask);

enum class Priority
{
    realtime,    // nice -20: the highest a normal scheduler gives; no real-time scheduling class
    high,        // nice -10
    aboveNormal, // nice -5
    normal,      // nice 0
    belowNormal, // nice 5
    idle         // nice 19
};

int niceValueOf (Priority priority);

// [any] Sets the nice value of every thread of the process. False when the system refuses (an
// unprivileged user cannot lower it again); the caller logs that and goes on.
bool setPriority (Priority priority);
} // namespace plektra::platform::processes
