// A driver update run as root ends the initialiser that runs in a user's session, by its installed
// file and never by its name, and starts it again in that session from the files just installed.
#include "tests/device/setup/SetupFixture.h"

#include "platform/Processes.h"

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plektra::setup::test
{
namespace
{
namespace proc = plektra::platform::processes;
constexpr uid_t nobody = 65534;

// Starts `program` as user nobody with a long sleep as its work; the pid.
pid_t startAsNobody (const fs::path& program)
{
    const std::string path = program.string();
    const std::string name = program.filename().string();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (::setgid (nobody) != 0 || ::setuid (nobody) != 0)
            ::_exit (120);
        char* const argv[] = { const_cast<char*> (name.c_str()), const_cast<char*> ("600"), nullptr };
        ::execv (path.c_str(), argv);
        ::_exit (121);
    }
    return pid;
}

bool running (pid_t pid)
{
    int status = 0;
    return ::waitpid (pid, &status, WNOHANG) == 0;
}

// Waits for a child of the test to end; the signal that ended it, or 0.
int endingSignal (pid_t pid)
{
    int status = 0;
    int signal = -1;
    plektra::test::waitUntil ([&] {
        if (::waitpid (pid, &status, WNOHANG) != pid)
            return false;
        signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
        return true;
    });
    return signal;
}

void copyProgram (const fs::path& from, const fs::path& to)
{
    fs::create_directories (to.parent_path());
    fs::copy_file (from, to, fs::copy_options::overwrite_existing);
    fs::permissions (to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                             | fs::perms::others_exec);
}

class InitialiserUpdate : public SetupFixture
{
protected:
    void TearDown() override
    {
        for (const auto pid : started)
            if (running (pid))
            {
                ::kill (pid, SIGKILL);
                endingSignal (pid);
            }
        if (! programs.empty())
            fs::remove_all (programs);
        SetupFixture::TearDown();
    }
    std::vector<pid_t> started;
    fs::path programs;
};

TEST_F (InitialiserUpdate, AnotherUsersInitialiserIsEndedAndRunsAgainFromTheNewFiles)
{
    // Another user must reach the programs, which the test's private folder does not allow.
    programs = plektra::test::sharedFolder ("initialiser-update");
    const auto programDir = programs / "usr/lib/plektra";
    const auto installed = programDir / "InitPlek";
    const fs::path work = "/usr/bin/sleep";
    copyProgram (work, installed);
    copyProgram (work, programs / "xinitplekx");        // holds the name inside its own
    copyProgram (work, programs / "elsewhere/InitPlek"); // the same name, another file
    for (auto d = programDir; d != programs.parent_path(); d = d.parent_path())
        fs::permissions (d, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));

    const pid_t old = startAsNobody (installed);
    const pid_t lookalike = startAsNobody (programs / "xinitplekx");
    const pid_t namesake = startAsNobody (programs / "elsewhere/InitPlek");
    started = { old, lookalike, namesake };
    for (const auto& program : { installed, programs / "xinitplekx", programs / "elsewhere/InitPlek" })
        ASSERT_TRUE (plektra::test::waitUntil ([&] {
            return std::any_of (started.begin(), started.end(), [&] (pid_t pid) { return proc::programOf (pid) == program.string(); });
        })) << program << " did not start";

    // The package's new initialiser replaces the file under the running one.
    copyProgram (work, programDir / "InitPlek.new");
    fs::rename (programDir / "InitPlek.new", installed);

    // The root step as the real system does it, with the user session's service manager played by
    // the test: it starts the unit's program as its user.
    access.endProgram = [] (const fs::path& program) -> std::optional<std::vector<unsigned>> {
        return proc::endByProgram (program, 1000).users;
    };
    access.programDir = programDir;
    std::vector<std::string> restarts;
    access.run = [&] (const std::vector<std::string>& argv) {
        if (argv.size() == 5 && argv[0] == "systemctl" && argv[3] == "start")
        {
            restarts.push_back (joined (argv));
            if (argv[1] == "--user" && argv[2] == "--machine=nobody@" && argv[4] == "initplek.service")
                started.push_back (startAsNobody (installed));
        }
        return 0;
    };
    useSystem (access);
    enableLog();
    present = { "USB\\VID_2E7A&PID_0300" };
    const auto inf = package ("Plekdrv.inf").string();
    ASSERT_EQ (ZIVORID_CopyOEMInf (inf.c_str()), 1);
    ASSERT_EQ (ZIVORID_CopyOEMInf (package ("PlekWDM.inf").c_str()), 1);

    EXPECT_EQ (ZIVORID_KillPanel ("InitPlek"), 1);
    EXPECT_EQ (endingSignal (old), SIGTERM);
    EXPECT_TRUE (running (lookalike)) << "a program whose name holds the initialiser's was ended";
    EXPECT_TRUE (running (namesake)) << "a program of the same name from another file was ended";
    EXPECT_TRUE (restarts.empty()) << "started again before the driver was installed";

    ASSERT_EQ (ZIVORID_UpdateDriverByHardwareIDs (inf.c_str()), 1);
    EXPECT_EQ (restarts, std::vector<std::string> { "systemctl --user --machine=nobody@ start initplek.service" });
    ASSERT_EQ (started.size(), 4u);
    const pid_t again = started.back();
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return proc::programOf (again) == installed.string(); }))
        << "the initialiser does not run from the installed file";
    struct stat st {};
    ASSERT_EQ (::stat (("/proc/" + std::to_string (again)).c_str(), &st), 0);
    EXPECT_EQ (st.st_uid, nobody);

    // A second update finds nothing left over to start again.
    restarts.clear();
    ASSERT_EQ (ZIVORID_UpdateDriverByHardwareIDs (inf.c_str()), 1);
    EXPECT_TRUE (restarts.empty());
}
} // namespace
} // namespace plektra::setup::test
