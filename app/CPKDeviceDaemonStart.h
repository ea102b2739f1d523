#pragma once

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
        alreadyServing,   // a daemon answered: nothing started
        started,          // started, and it answers
        startedSilent,    // started, but it did not answer within the wait (it may still come)
        failed            // not found, or it could not be started
    } outcome = Outcome::failed;
    pid_t pid = -1;
    std::string program;   // the plekdrvd that was started
    std::string message;   // a sentence for the log (and the alert, on failure)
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

// [message] Starts the daemon when none answers on `socket`: its output goes to `logFile`
// (appended), and the wait for its socket lasts at most `waitMs`.
DaemonStart startDeviceDaemon (const std::string& socket, const std::string& programFolder, const std::string& sound,
                               const std::string& logFile, int waitMs = 2000);
// [any] The process id of the daemon this program started while it runs (reaped the moment it ends),
// -1 when none: only that daemon is ever ended by the program.
pid_t ownDaemonPid();
} // namespace plektra::app
