#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// Start-up's part in reaching the interface: when no device daemon answers on the program's socket,
// the program starts plekdrvd itself (beside the program, else on PATH), with --exit-when-idle so
// that it ends a few seconds after its last program, and with the sound system the user chose.
// A daemon someone else started is used as it is and never ended by the program.
namespace plektra::app
{
struct DaemonStart
{
    enum class Outcome
    {
        alreadyServing,   // a daemon answered, on the sound system asked for (or one it was asked the same for): nothing started
        keptOther,        // a daemon someone else started (or one serving another program) answered, on a
                          // sound system of its own: it is used as it is
        started,          // started, and it answers
        startedSilent,    // started, but it did not answer within the wait (it may still come)
        failed            // not found, or it could not be started
    } outcome = Outcome::failed;
    pid_t pid = -1;
    std::string program;   // the plekdrvd that was started
    std::string message;   // a sentence for the log (and the alert, on failure)
    // keptOther: what the running daemon uses, in words ("jack (server studio)", "the null port", ...).
    std::string runningSound;
    // started: the idle daemon of an earlier start, on another sound system, was ended for this one.
    bool replacedIdle = false;
};

// [message] Whether a daemon answers on `socket` now.
bool daemonAnswers (const std::string& socket);

// [any] Where plekdrvd is: beside `programFolder`, else the first on `path` (a PATH text); empty
// when there is none.
std::string findDaemonProgram (const std::string& programFolder, const std::string& path);

// [message] The sound system to ask for: `--sound=CHOICE` from the program's arguments, else the
// stored preference, else "auto". A text that names no sound system is refused with `warning` set,
// and "auto" is used.
std::string chooseSoundArgument (const std::vector<std::string>& arguments, const std::string& preference, std::string& warning);
// [message] Whether the user asked for a sound system: `--sound=` among the arguments, or a stored
// preference (`storedPreference` empty when there is none).
bool soundWasAsked (const std::vector<std::string>& arguments, const std::string& storedPreference);

// [message] What the daemon on `socket` publishes beside it ("<socket>.sound", key=value lines);
// empty while none runs, or for a daemon on ports of its own.
std::map<std::string, std::string> daemonSoundStatus (const std::string& socket);
// [any] The key=value lines of such a status file.
std::map<std::string, std::string> readDaemonStatusFile (const std::string& file);

// [message] Starts the daemon when none answers on `socket`: its output goes to `logFile`
// (appended), and the wait for its socket lasts at most `waitMs`. A daemon that answers and was
// asked for `sound` is used as it is; one asked for another sound system is asked to end when a
// program started it for itself and it serves no other program, and one for `sound` is started in
// its place; any other daemon is used as it is (keptOther).
DaemonStart startDeviceDaemon (const std::string& socket, const std::string& programFolder, const std::string& sound,
                               const std::string& logFile, int waitMs = 2000);
// [any] The process id of the daemon this program started while it runs (reaped the moment it ends),
// -1 when none: only that daemon is ever ended by the program.
pid_t ownDaemonPid();
} // namespace plektra::app
