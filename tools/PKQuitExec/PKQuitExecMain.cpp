// PKQuitExec: ends this user's tray launchers. Only processes named exactly "PKExec" count (polkit's
// own program is "pkexec", and a longer name that merely contains the launcher's is another
// program); each gets SIGTERM, and those still running a second later SIGKILL.
// Exit status: 0 when no launcher is left, 1 when one could not be ended.
#include "platform/Processes.h"

#include <cstdio>

int main()
{
    const auto result = plektra::platform::processes::endByName ("PKExec", 1000);
    if (result.failed > 0)
    {
        std::fprintf (stderr, "PKQuitExec: %d PKExec process(es) could not be ended\n", result.failed);
        return 1;
    }
    return 0;
}
